#include "update/transfer.h"

#include "platform/file_io.h"
#include "platform/pause.h"
#include "platform/pipe_write.h"
#include "platform/trace.h"
#include "update/update_constants.h"

bool HandlePipePort::Write(const std::uint8_t* data, std::uint32_t length, std::uint32_t* taken) {
  if (WriteToPipe(pipe, data, length, taken, stop)) {
    return true;
  }
  lastError = LastSystemError();
  return false;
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

namespace {

enum class BlockEnd { Taken, Stopped, RanOut };

// The refused attempts at one block, told in one line once the block is done with: a block
// may be refused 3002 times.
struct Refusals {
  std::uint32_t count = 0;
  std::uint32_t firstError = 0;
  std::uint32_t lastError = 0;

  void Add(std::uint32_t error) {
    if (count++ == 0) {
      firstError = error;
    }
    lastError = error;
  }
};

void TraceRefusals(const Refusals& refusals, BlockEnd end, std::uint32_t length) {
  const char* const ending = end == BlockEnd::Taken     ? "then taken"
                             : end == BlockEnd::Stopped ? "then stopped on request"
                                                        : "then given up";
  Trace(
      "a write of %u bytes to the device was refused %u times, %s (first refusal: system "
      "error %u; last: system error %u)",
      length, refusals.count, ending, refusals.firstError, refusals.lastError);
}

BlockEnd AttemptBlock(PipePort& port, const std::uint8_t* data, std::uint32_t length,
                      std::uint32_t pauseMs, const std::atomic<bool>* stop, Refusals* refusals) {
  std::uint32_t done = 0;  // bytes of the block that the device has taken
  for (std::uint32_t attempt = 0;; ++attempt) {
    if (stop != nullptr && stop->load(std::memory_order_acquire)) {
      return BlockEnd::Stopped;
    }
    const std::uint32_t rest = length - done;
    std::uint32_t taken = 0;
    const bool written = port.Write(data + done, rest, &taken);
    if (written && taken >= rest) {
      return BlockEnd::Taken;
    }
    // A write that reports success but took less, or nothing, sent less than the block: it
    // counts as a refused attempt, or a device that takes nothing would be sent "complete".
    // A write that a stop broke off was not refused by the device.
    if (written) {
      refusals->Add(0);
    } else if (stop == nullptr || !stop->load(std::memory_order_acquire)) {
      refusals->Add(port.LastWriteError());
    }
    // Sending the taken part again would put those bytes into the image twice.
    done += taken < rest ? taken : rest;
    if (done == length) {
      return BlockEnd::Taken;
    }
    port.Pause(pauseMs);
    if (attempt > WRITE_RETRY_LIMIT) {
      return BlockEnd::RanOut;
    }
  }
}

}  // namespace

bool WriteWithRetries(PipePort& port, const std::uint8_t* data, std::uint32_t length,
                      std::uint32_t pauseMs, const std::atomic<bool>* stop) {
  Refusals refusals;
  const BlockEnd end = AttemptBlock(port, data, length, pauseMs, stop, &refusals);
  if (refusals.count != 0) {
    TraceRefusals(refusals, end, length);
  }
  return end == BlockEnd::Taken;
}
