// A broken device library for the tool's tests: it has no open_file, and never a device.
#include "device_library_export.h"

DEVICE_LIBRARY_EXPORT DeviceNativeHandle DEVICE_LIBRARY_CALL open_dev(void) {
#if defined(_WIN32)
  return reinterpret_cast<DeviceNativeHandle>(static_cast<PlatformHandle>(-1));
#else
  return -1;
#endif
}
