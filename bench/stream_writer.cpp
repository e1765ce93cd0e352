// The least a program can do to send an update file to the simulator as osvane-cli does: the
// 20-byte command block, then the payload in 2048-byte writes, each done once the simulator
// has confirmed it (WriteToPipe, the tool's own write). Nothing else: no checks, no progress,
// no threads. The yardstick of bench/end_bench.sh.
//
//   stream_writer [--load-first] FILE     (the simulator's endpoint in OSVANE_DEVSIM)
//
// Plain, it reads each chunk just before it writes it; --load-first reads the whole file into
// memory first, as the tool's load does, and then writes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/pipe_write.h"
#include "tools/devsim/device_client.h"
#include "tools/devsim/devsim_protocol.h"
#include "update/update_constants.h"

namespace {

bool Send(PlatformHandle pipe, const std::uint8_t* data, std::uint32_t length) {
  std::uint32_t taken = 0;
  return WriteToPipe(pipe, data, length, &taken, nullptr) && taken == length;
}

// The payload as it is read, chunk by chunk.
bool StreamPayload(std::FILE* file, PlatformHandle pipe) {
  std::uint8_t chunk[CHUNK_SIZE];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (!Send(pipe, chunk, static_cast<std::uint32_t>(got))) {
      return false;
    }
  }
  return std::ferror(file) == 0;
}

// The whole file read first, then written.
bool LoadThenSend(std::FILE* file, PlatformHandle pipe) {
  if (std::fseek(file, 0, SEEK_END) != 0) {
    return false;
  }
  const long size = std::ftell(file);
  if (size < static_cast<long>(HEADER_BLOCK_SIZE) || std::fseek(file, 0, SEEK_SET) != 0) {
    return false;
  }
  std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[static_cast<std::size_t>(size)]);
  if (std::fread(image.get(), 1, static_cast<std::size_t>(size), file) !=
      static_cast<std::size_t>(size)) {
    return false;
  }
  if (!Send(pipe, image.get(), COMMAND_BLOCK_SIZE)) {
    return false;
  }
  for (auto sent = static_cast<long>(HEADER_BLOCK_SIZE); sent < size;) {
    const long rest = size - sent;
    const auto length = static_cast<std::uint32_t>(rest < CHUNK_SIZE ? rest : CHUNK_SIZE);
    if (!Send(pipe, image.get() + sent, length)) {
      return false;
    }
    sent += length;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool loadFirst = argc == 3 && std::strcmp(argv[1], "--load-first") == 0;
  const char* endpoint = std::getenv(devsim::ENDPOINT_VARIABLE);
  if ((argc != 2 && !loadFirst) || endpoint == nullptr) {
    std::fprintf(stderr, "usage: OSVANE_DEVSIM=ENDPOINT stream_writer [--load-first] FILE\n");
    return 2;
  }
  std::FILE* file = std::fopen(argv[argc - 1], "rb");
  if (file == nullptr) {
    std::perror(argv[argc - 1]);
    return 1;
  }
  const DeviceNativeHandle session = devsim::OpenSimulatorSession(endpoint);
  if (session == devsim::InvalidDeviceHandle()) {
    std::fprintf(stderr, "stream_writer: no device at %s\n", endpoint);
    std::fclose(file);
    return 1;
  }
  const PlatformHandle pipe = FromDeviceNativeHandle(session);
  bool sent;
  if (loadFirst) {
    sent = LoadThenSend(file, pipe);
  } else {
    std::uint8_t header[HEADER_BLOCK_SIZE];
    sent = std::fread(header, 1, sizeof header, file) == sizeof header &&
           Send(pipe, header, COMMAND_BLOCK_SIZE) && StreamPayload(file, pipe);
  }
  devsim::CloseDeviceHandle(session);
  std::fclose(file);
  if (!sent) {
    std::fprintf(stderr, "stream_writer: the simulator did not take the file\n");
    return 1;
  }
  return 0;
}
