#include "update/transfer.h"

#include <cstring>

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

namespace {

// Streams the command block and then the payload; the job already points at the payload.
TransferOutcome StreamPayload(TransferJob& job, const std::uint8_t* commandBlock, PipePort& port,
                              TransferObserver& observer, const std::atomic<bool>* stop) {
  // Without its command block the device would take image bytes for a command.
  if (!WriteWithRetries(port, commandBlock, COMMAND_BLOCK_SIZE, COMMAND_BLOCK_PAUSE_MS, stop)) {
    return TransferOutcome::CutShort;
  }
  while (job.bytesSent < job.payloadSize) {
    const std::uint32_t remaining = job.payloadSize - job.bytesSent;
    const std::uint32_t chunk = remaining < CHUNK_SIZE ? remaining : CHUNK_SIZE;
    if (!WriteWithRetries(port, job.payload + job.bytesSent, chunk, CHUNK_PAUSE_MS, stop)) {
      return TransferOutcome::CutShort;
    }
    job.bytesSent += chunk;
    observer.OnProgress(ProgressPosition(job.bytesSent, job.payloadSize), job.bytesSent,
                        job.payloadSize);
  }
  return TransferOutcome::Complete;
}

}  // namespace

TransferOutcome RunTransfer(TransferJob& job, PipePort& port, BlockAllocator& heap,
                            TransferObserver& observer, const std::atomic<bool>* stop) {
  TransferOutcome outcome = TransferOutcome::CutShort;
  std::uint8_t* const block = job.payload;
  // The update command hands over whole files of at least HEADER_READ_SIZE bytes only.
  if (block != nullptr && job.payloadSize >= HEADER_READ_SIZE) {
    std::uint8_t commandBlock[COMMAND_BLOCK_SIZE];
    std::memcpy(commandBlock, block, COMMAND_BLOCK_SIZE);
    job.payload = block + HEADER_BLOCK_SIZE;
    job.payloadSize -= HEADER_BLOCK_SIZE;
    outcome = StreamPayload(job, commandBlock, port, observer, stop);
    job.payload = block;
  }

  const std::uint32_t bytesSent = job.bytesSent;
  const std::uint32_t payloadLength = job.payloadSize;
  heap.Free(block);
  port.Close();
  observer.OnFinished(outcome, bytesSent, payloadLength);
  job.ownedByWorker.store(false, std::memory_order_release);
  return outcome;
}

std::uint32_t TransferThreadProc(void* parameter) {
  auto* context = static_cast<TransferWorkerContext*>(parameter);
  const FineTimerResolution fineTimer;
  HandlePipePort port(context->job->pipe, context->stop);
  RunTransfer(*context->job, port, *context->heap, *context->observer, context->stop);
  return 0;
}
