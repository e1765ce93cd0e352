#include "update/transfer.h"

#include "platform/file_io.h"
#include "platform/pause.h"
#include "platform/pipe_write.h"
#include "update/update_constants.h"

bool HandlePipePort::Write(const std::uint8_t* data, std::uint32_t length, std::uint32_t* taken) {
  return WriteToPipe(pipe, data, length, taken, stop);
}

void HandlePipePort::Pause(std::uint32_t milliseconds) {
  PauseMilliseconds(milliseconds);
}

void HandlePipePort::Close() {
  ClosePlatformHandle(pipe);
}

int ProgressPosition(std::uint32_t bytesSent, std::uint32_t payloadLength) {
  if (payloadLength == 0) {
    return 100;
  }
  // 64-bit so that sizes up to 4 GiB cannot overflow; the last position is exactly 100.
  return static_cast<int>(static_cast<std::uint64_t>(bytesSent) * 100u / payloadLength);
}

bool WriteWithRetries(PipePort& port, const std::uint8_t* data, std::uint32_t length,
                      std::uint32_t pauseMs, const std::atomic<bool>* stop) {
  std::uint32_t done = 0;  // bytes of the block that the device has taken
  for (std::uint32_t attempt = 0;; ++attempt) {
    if (stop != nullptr && stop->load(std::memory_order_acquire)) {
      return false;
    }
    const std::uint32_t rest = length - done;
    std::uint32_t taken = 0;
    if (port.Write(data + done, rest, &taken)) {
      return true;
    }
    // Sending the taken part again would put those bytes into the image twice.
    done += taken < rest ? taken : rest;
    if (done == length) {
      return true;
    }
    port.Pause(pauseMs);
    if (attempt > WRITE_RETRY_LIMIT) {
      return false;
    }
  }
}
