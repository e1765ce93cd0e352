// A broken device library for the tool's tests: it has no open_dev, and never a pipe.
#include "device_library_export.h"

DEVICE_LIBRARY_EXPORT DeviceNativeHandle DEVICE_LIBRARY_CALL open_file(const char*) {
#if defined(_WIN32)
  return reinterpret_cast<DeviceNativeHandle>(static_cast<PlatformHandle>(-1));
#else
  return -1;
#endif
}
