#include "control_client.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "device_client.h"
#include "devsim_protocol.h"

namespace devsim {

namespace {

// Some slack over the simulator's own wait, for the round trip.
constexpr unsigned REPLY_SLACK_MS = 5000;

char RequestOf(Command command) {
  switch (command) {
    case Command::Attach:
      return REQUEST_ATTACH;
    case Command::Detach:
      return REQUEST_DETACH;
    case Command::Stop:
      return REQUEST_STOP;
    case Command::Status:
      return REQUEST_STATUS;
    default:
      return REQUEST_WAIT_IDLE;
  }
}

}  // namespace

int RunControl(const Options& options) {
  const char* endpoint = options.serve.endpoint.c_str();
  DeviceNativeHandle handle = ConnectToSimulator(endpoint);
  if (handle == InvalidDeviceHandle()) {
    std::fprintf(stderr, "devsim: no simulator listens on %s\n", endpoint);
    return 1;
  }
  std::uint64_t timeoutMs = static_cast<std::uint64_t>(options.timeoutSeconds * 1000);
  if (timeoutMs > 0xFFFFFFF0u - REPLY_SLACK_MS) {
    timeoutMs = 0xFFFFFFF0u - REPLY_SLACK_MS;
  }
  std::string request(1, RequestOf(options.command));
  if (options.command == Command::WaitIdle) {
    for (int shift = 0; shift < 32; shift += 8) {
      request += static_cast<char>(timeoutMs >> shift & 0xFF);
    }
  }
  std::string reply;
  if (SendBytes(handle, request.data(), request.size())) {
    unsigned waitMs = static_cast<unsigned>(timeoutMs) + REPLY_SLACK_MS;
    char chunk[256];
    long got;
    while (reply.size() < 4096 && (got = ReceiveBytes(handle, chunk, sizeof chunk, waitMs)) > 0) {
      reply.append(chunk, static_cast<std::size_t>(got));
    }
  }
  CloseDeviceHandle(handle);
  while (!reply.empty() && (reply.back() == '\n' || reply.back() == '\r')) {
    reply.pop_back();
  }
  if (options.command == Command::Status && !reply.empty()) {
    std::printf("%s\n", reply.c_str());
    return 0;
  }
  if (reply == "ok" || reply == "idle") {
    return 0;
  }
  if (reply == "busy") {
    std::fprintf(stderr, "devsim: a data session is still open after %g s\n",
                 options.timeoutSeconds);
    return 1;
  }
  std::fprintf(stderr, "devsim: no answer from the simulator on %s%s%s\n", endpoint,
               reply.empty() ? "" : ": ", reply.c_str());
  return 1;
}

}  // namespace devsim
