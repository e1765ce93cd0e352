// The client transport on Windows: a named-pipe client handle, synchronous, as the tool's
// WriteFile expects.
#include <windows.h>

#include "device_client.h"

namespace devsim {

namespace {

// How long a client waits for a free pipe instance.
constexpr DWORD PIPE_BUSY_WAIT_MS = 5000;

}  // namespace

DeviceNativeHandle InvalidDeviceHandle() {
  return INVALID_HANDLE_VALUE;
}

DeviceNativeHandle ConnectToSimulator(const char* endpoint) {
  if (endpoint == nullptr || endpoint[0] == '\0') {
    return INVALID_HANDLE_VALUE;
  }
  DWORD start = GetTickCount();
  for (;;) {
    HANDLE pipe =
        CreateFileA(endpoint, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (pipe != INVALID_HANDLE_VALUE) {
      return pipe;
    }
    // Every instance is busy for a moment while the simulator sets up the next one.
    if (GetLastError() != ERROR_PIPE_BUSY || GetTickCount() - start > PIPE_BUSY_WAIT_MS) {
      return INVALID_HANDLE_VALUE;
    }
    if (!WaitNamedPipeA(endpoint, PIPE_BUSY_WAIT_MS) && GetLastError() == ERROR_FILE_NOT_FOUND) {
      return INVALID_HANDLE_VALUE;
    }
  }
}

bool SendBytes(DeviceNativeHandle handle, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(handle, bytes, static_cast<DWORD>(size), &written, nullptr) || written == 0) {
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

long ReceiveBytes(DeviceNativeHandle handle, void* data, std::size_t size, unsigned timeoutMs) {
  // A synchronous handle cannot time out a ReadFile, so wait for data with PeekNamedPipe.
  DWORD start = GetTickCount();
  for (;;) {
    DWORD available = 0;
    if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
      DWORD error = GetLastError();
      return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? 0 : -1;
    }
    if (available > 0) {
      break;
    }
    if (GetTickCount() - start > timeoutMs) {
      return -1;
    }
    Sleep(1);
  }
  DWORD got = 0;
  if (!ReadFile(handle, data, static_cast<DWORD>(size), &got, nullptr)) {
    DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? 0 : -1;
  }
  return static_cast<long>(got);
}

void CloseDeviceHandle(DeviceNativeHandle handle) {
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
  }
}

}  // namespace devsim
