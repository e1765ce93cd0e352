// The client half of the devsim protocol: what the stand-in device library does, shared with
// the devsim control commands and `devsim feed`. Plain functions on native handles so that
// nothing is left behind when the library is unloaded.
#ifndef OSVANE_TOOLS_DEVSIM_DEVICE_CLIENT_H
#define OSVANE_TOOLS_DEVSIM_DEVICE_CLIENT_H

#include <cstddef>

#include "platform/platform_handle.h"

namespace devsim {

// All-ones: no device, or no connection.
DeviceNativeHandle InvalidDeviceHandle();

// Connects to the simulator's endpoint; the invalid handle when nobody listens there.
DeviceNativeHandle ConnectToSimulator(const char* endpoint);

bool SendBytes(DeviceNativeHandle handle, const void* data, std::size_t size);

// Reads up to `size` bytes: the count read, 0 once the simulator closed its end, -1 on an
// error or when nothing came within `timeoutMs`.
long ReceiveBytes(DeviceNativeHandle handle, void* data, std::size_t size, unsigned timeoutMs);

void CloseDeviceHandle(DeviceNativeHandle handle);

// `open_dev`: a connected handle when the device is attached, else the invalid handle.
DeviceNativeHandle ProbeSimulator(const char* endpoint);

// `open_file("PIPE00")`: the data connection of a new session, or the invalid handle.
DeviceNativeHandle OpenSimulatorSession(const char* endpoint);

}  // namespace devsim

#endif
