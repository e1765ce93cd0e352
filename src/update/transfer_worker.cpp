#include "update/transfer_worker.h"

#include "platform/pause.h"
#include "platform/trace.h"
#include "update/update_constants.h"

namespace {

// Streams the command block, the first bytes of the file, and then the payload.
TransferOutcome StreamFile(TransferJob& job, PipePort& port, TransferObserver& observer,
                           const std::atomic<bool>* stop) {
  // Without its command block the device would take image bytes for a command.
  if (!WriteWithRetries(port, job.file, COMMAND_BLOCK_SIZE, COMMAND_BLOCK_PAUSE_MS, stop)) {
    return TransferOutcome::CutShort;
  }
  const std::uint8_t* const payload = job.Payload();
  const std::uint32_t payloadSize = job.PayloadSize();
  while (job.bytesSent < payloadSize) {
    const std::uint32_t remaining = payloadSize - job.bytesSent;
    const std::uint32_t chunk = remaining < CHUNK_SIZE ? remaining : CHUNK_SIZE;
    if (!WriteWithRetries(port, payload + job.bytesSent, chunk, CHUNK_PAUSE_MS, stop)) {
      return TransferOutcome::CutShort;
    }
    job.bytesSent += chunk;
    observer.OnProgress(ProgressPosition(job.bytesSent, payloadSize), job.bytesSent, payloadSize);
  }
  return TransferOutcome::Complete;
}

}  // namespace

bool TransferWorker::Start(TransferJob& transferJob, TransferObserver& transferObserver) {
  if (thread.Started()) {
    return false;
  }
  if (stop == &ownStop) {
    ownStop.store(false, std::memory_order_release);  // a lent flag is its owner's to lower
  }
  job = &transferJob;
  observer = &transferObserver;
  if (!thread.Start(ThreadMain, this)) {
    Trace("the transfer worker could not be started (system error %u)", LastSystemError());
    return false;
  }
  return true;
}

std::uint32_t TransferWorker::ThreadMain(void* self) {
  auto* worker = static_cast<TransferWorker*>(self);
  const FineTimerResolution fineTimer;
  HandlePipePort port(worker->job->pipe, worker->stop);
  RunOnThisThread(*worker->job, port, *worker->observer, worker->stop);
  return 0;
}

TransferOutcome TransferWorker::RunOnThisThread(TransferJob& job, PipePort& port,
                                                TransferObserver& observer,
                                                const std::atomic<bool>* stop) {
  // Held for this thread, up to the end steps; the lock came with the job.
  UpdateGuards* const guards = job.guards;
  if (guards != nullptr) {
    guards->HoldAwake();
  }
  TransferOutcome outcome = TransferOutcome::CutShort;
  // The update command hands over whole files of at least HEADER_READ_SIZE bytes only.
  if (job.Streamable()) {
    outcome = StreamFile(job, port, observer, stop);
  }

  const std::uint32_t bytesSent = job.bytesSent;
  const std::uint32_t payloadLength = job.PayloadSize();
  job.ReleaseFile();
  port.Close();
  observer.OnFinished(outcome, bytesSent, payloadLength);
  job.guards = nullptr;
  job.ownedByWorker.store(false, std::memory_order_release);
  // The guards belong to the front-end, which collects this thread before they go.
  if (guards != nullptr) {
    guards->ReleaseAwake();
    guards->ReleaseLock();
  }
  return outcome;
}
