// The stand-in device library: it reaches the device simulator named by OSVANE_DEVSIM. No
// state and no thread outlive a call, so the caller may unload the library at once.
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "device_client.h"
#include "device_library_export.h"
#include "devsim_protocol.h"

namespace {

constexpr std::size_t ENDPOINT_CAPACITY = 1024;

// Reads the endpoint from the process environment as it is now: on Windows through the
// Win32 environment, which SetEnvironmentVariable changes and the C runtime's copy does not
// follow.
bool ReadEndpoint(char (&endpoint)[ENDPOINT_CAPACITY]) {
#if defined(_WIN32)
  DWORD length = GetEnvironmentVariableA(devsim::ENDPOINT_VARIABLE, endpoint, ENDPOINT_CAPACITY);
  return length > 0 && length < ENDPOINT_CAPACITY;
#else
  const char* value = std::getenv(devsim::ENDPOINT_VARIABLE);
  if (value == nullptr || value[0] == '\0' || std::strlen(value) >= ENDPOINT_CAPACITY) {
    return false;
  }
  std::strcpy(endpoint, value);
  return true;
#endif
}

}  // namespace

DEVICE_LIBRARY_EXPORT DeviceNativeHandle DEVICE_LIBRARY_CALL open_dev(void) {
  char endpoint[ENDPOINT_CAPACITY];
  return ReadEndpoint(endpoint) ? devsim::ProbeSimulator(endpoint) : devsim::InvalidDeviceHandle();
}

DEVICE_LIBRARY_EXPORT DeviceNativeHandle DEVICE_LIBRARY_CALL open_file(const char* pipeName) {
  char endpoint[ENDPOINT_CAPACITY];
  if (pipeName == nullptr || std::strcmp(pipeName, devsim::DATA_PIPE_NAME) != 0 ||
      !ReadEndpoint(endpoint)) {
    return devsim::InvalidDeviceHandle();
  }
  return devsim::OpenSimulatorSession(endpoint);
}
