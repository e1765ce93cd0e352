// The opaque handle that the file services and the device library hand out: a Win32 HANDLE
// on Windows, a file descriptor elsewhere. All-ones means invalid or no device on both.
#ifndef OSVANE_PLATFORM_PLATFORM_HANDLE_H
#define OSVANE_PLATFORM_PLATFORM_HANDLE_H

#include <cstdint>

using PlatformHandle = std::intptr_t;

constexpr PlatformHandle INVALID_PLATFORM_HANDLE = -1;

// Calling convention and native handle type of the device library's entry points.
#if defined(_WIN32)
#define DEVICE_LIBRARY_CALL __cdecl
using DeviceNativeHandle = void*;
#else
#define DEVICE_LIBRARY_CALL
using DeviceNativeHandle = int;
#endif

inline PlatformHandle FromDeviceNativeHandle(DeviceNativeHandle handle) {
#if defined(_WIN32)
  return reinterpret_cast<PlatformHandle>(handle);
#else
  return static_cast<PlatformHandle>(handle);
#endif
}

#endif
