// The handshakes of the library's two entry points; the transport is in device_client_*.cpp.
#include "device_client.h"

#include "devsim_protocol.h"

namespace devsim {

namespace {

// Sends the request byte and returns the reply byte, or 0 when none came.
char Handshake(DeviceNativeHandle handle, char request) {
  char reply = 0;
  if (!SendBytes(handle, &request, 1)) {
    return 0;
  }
  if (ReceiveBytes(handle, &reply, 1, HANDSHAKE_TIMEOUT_MS) != 1) {
    return 0;
  }
  return reply;
}

}  // namespace

DeviceNativeHandle ProbeSimulator(const char* endpoint) {
  DeviceNativeHandle handle = ConnectToSimulator(endpoint);
  if (handle == InvalidDeviceHandle()) {
    return handle;
  }
  if (Handshake(handle, REQUEST_PROBE) != REPLY_PRESENT) {
    CloseDeviceHandle(handle);
    return InvalidDeviceHandle();
  }
  return handle;
}

DeviceNativeHandle OpenSimulatorSession(const char* endpoint) {
  DeviceNativeHandle handle = ConnectToSimulator(endpoint);
  if (handle == InvalidDeviceHandle()) {
    return handle;
  }
  switch (Handshake(handle, REQUEST_SESSION)) {
    case REPLY_ACCEPTED:
      return handle;
    case REPLY_REJECTED: {
      // Wait for the simulator's close so that the caller's first write fails for certain.
      char scratch[16];
      while (ReceiveBytes(handle, scratch, sizeof scratch, HANDSHAKE_TIMEOUT_MS) > 0) {
      }
      return handle;
    }
    default:
      break;
  }
  CloseDeviceHandle(handle);
  return InvalidDeviceHandle();
}

}  // namespace devsim
