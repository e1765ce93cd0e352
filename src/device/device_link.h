// The device library: it finds the device (`open_dev`) and opens its data pipe (`open_file`).
// Every operation loads the library, calls one entry point and unloads it again; no library
// handle is kept between operations.
#ifndef OSVANE_DEVICE_DEVICE_LINK_H
#define OSVANE_DEVICE_DEVICE_LINK_H

#include <string>

#include "platform/platform_handle.h"

#if defined(_WIN32)
constexpr const char* DEVICE_LIBRARY_FILE_NAME = "NorvekUSB.dll";
#else
constexpr const char* DEVICE_LIBRARY_FILE_NAME = "libNorvekUSB.so";
#endif

constexpr const char* PROBE_ENTRY_NAME = "open_dev";
constexpr const char* OPEN_PIPE_ENTRY_NAME = "open_file";
// The device's data pipe, as the device library names it.
constexpr const char* DEVICE_PIPE_NAME = "PIPE00";

using ProbeEntry = DeviceNativeHandle(DEVICE_LIBRARY_CALL*)();
using OpenPipeEntry = DeviceNativeHandle(DEVICE_LIBRARY_CALL*)(const char* pipeName);

struct DeviceCallResult {
  // False when the library, or the entry point it should export, could not be had; nothing
  // was called then.
  bool libraryLoaded = false;
  PlatformHandle handle = INVALID_PLATFORM_HANDLE;
};

// What the update command and the presence check need of the device.
class DeviceAccess {
 public:
  virtual ~DeviceAccess() = default;
  // `open_dev`: an invalid handle means no device; any other value, zero included, a device
  // whose handle the caller closes.
  virtual DeviceCallResult ProbeDevice() = 0;
  // `open_file` with the pipe name "PIPE00".
  virtual DeviceCallResult OpenPipe() = 0;
  virtual void CloseHandle(PlatformHandle handle) = 0;
};

class DeviceLink : public DeviceAccess {
 public:
  explicit DeviceLink(std::string libraryFileName = DEVICE_LIBRARY_FILE_NAME)
      : libraryFileName(std::move(libraryFileName)) {}

  DeviceCallResult ProbeDevice() override;
  DeviceCallResult OpenPipe() override;
  void CloseHandle(PlatformHandle handle) override;

 private:
  std::string libraryFileName;
};

#endif
