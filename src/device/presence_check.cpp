#include "device/presence_check.h"

Presence CheckPresence(DeviceAccess& device) {
  const DeviceCallResult probe = device.ProbeDevice();
  if (!probe.libraryLoaded) {
    return Presence::LibraryMissing;
  }
  if (probe.handle == INVALID_PLATFORM_HANDLE) {
    return Presence::Absent;
  }
  // Any other value, zero included, is a present device whose handle is ours to close.
  device.CloseHandle(probe.handle);
  return Presence::Present;
}
