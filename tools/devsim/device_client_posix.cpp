// The client transport on POSIX: a Unix stream socket.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "device_client.h"

namespace devsim {

DeviceNativeHandle InvalidDeviceHandle() {
  return -1;
}

DeviceNativeHandle ConnectToSimulator(const char* endpoint) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (endpoint == nullptr || endpoint[0] == '\0' ||
      std::strlen(endpoint) >= sizeof address.sun_path) {
    return -1;
  }
  std::strcpy(address.sun_path, endpoint);
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  int rc;
  do {
    rc = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SendBytes(DeviceNativeHandle handle, const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t sent = send(handle, bytes, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    bytes += sent;
    size -= static_cast<std::size_t>(sent);
  }
  return true;
}

long ReceiveBytes(DeviceNativeHandle handle, void* data, std::size_t size, unsigned timeoutMs) {
  pollfd entry{handle, POLLIN, 0};
  int ready;
  do {
    ready = poll(&entry, 1, static_cast<int>(timeoutMs));
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) {
    return -1;
  }
  ssize_t got;
  do {
    got = recv(handle, data, size, 0);
  } while (got < 0 && errno == EINTR);
  return got < 0 ? -1 : static_cast<long>(got);
}

void CloseDeviceHandle(DeviceNativeHandle handle) {
  if (handle >= 0) {
    close(handle);
  }
}

}  // namespace devsim
