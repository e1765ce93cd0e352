// The transfer worker: one thread that streams the job's file to its pipe, then frees the
// block through the allocator it came from, closes the pipe and gives the job back. Both
// front-ends start, stop and join it here; each keeps only its own way of waiting.
#ifndef OSVANE_UPDATE_TRANSFER_WORKER_H
#define OSVANE_UPDATE_TRANSFER_WORKER_H

#include <atomic>
#include <cstdint>

#include "platform/worker_thread.h"
#include "update/transfer.h"
#include "update/transfer_job.h"

class TransferWorker {
 public:
  // A worker that stops on its own RequestStop.
  TransferWorker() : stop(&ownStop) {}
  // A worker that obeys `stopFlag`, which its owner may raise at any moment, even before the
  // start (a console's interrupt handler does); RequestStop raises it too.
  explicit TransferWorker(std::atomic<bool>& stopFlag) : stop(&stopFlag) {}
  // Joins a worker still running; its owner asks it to stop first.
  ~TransferWorker() = default;
  TransferWorker(const TransferWorker&) = delete;
  TransferWorker& operator=(const TransferWorker&) = delete;

  // Starts the worker over `job`, which the update command has filled and handed over, and
  // reports to `observer`. False when a worker is running already or no thread could start
  // (traced); the job is then still the caller's to release.
  bool Start(TransferJob& job, TransferObserver& observer);
  // The worker stops before its next write.
  void RequestStop() { stop->store(true, std::memory_order_release); }
  bool StopRequested() const { return stop->load(std::memory_order_acquire); }
  // Makes a write that blocks on a stalled device fail at once. The worker may be between
  // two writes at the call: a stopping owner repeats it until the worker has ended.
  void CancelBlockedWrite() { thread.CancelBlockingWrite(); }
  // Waits at most `milliseconds` for the end: true once it has ended, or none was started.
  bool WaitForEnd(std::uint32_t milliseconds) { return thread.WaitForEnd(milliseconds); }
  // Waits for the end and collects the thread.
  void Join() { thread.Join(); }
  // From the start until the worker has been joined.
  bool Running() const { return thread.Started(); }
  // The thread's handle, for a wait that must go on serving window messages.
  void* NativeHandle() const { return thread.NativeHandle(); }

  // What the thread runs, here on the calling thread over any port: keeps the computer awake
  // through the job's guards, streams the file, frees the block, closes the port and gives up
  // ownership of the job, then lets the computer sleep and gives the update lock back. `stop`
  // (may be null) is looked at before every write. Returns the outcome that it also reports
  // to `observer`.
  static TransferOutcome RunOnThisThread(TransferJob& job, PipePort& port,
                                         TransferObserver& observer, const std::atomic<bool>* stop);

 private:
  static std::uint32_t ThreadMain(void* self);

  std::atomic<bool> ownStop{false};
  std::atomic<bool>* const stop;
  TransferJob* job = nullptr;
  TransferObserver* observer = nullptr;
  // Last, so that it is joined before anything the thread uses goes away.
  WorkerThread thread;
};

#endif
