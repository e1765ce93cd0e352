// The window's transfer worker: its start, its stop, and the waits for its end, which go on
// serving the messages the worker sends so that neither thread waits for the other forever.
#ifndef OSVANE_APP_TRANSFER_WAIT_H
#define OSVANE_APP_TRANSFER_WAIT_H

#include <windows.h>

#include <atomic>

#include "app/window_transfer_observer.h"
#include "platform/worker_thread.h"
#include "update/transfer.h"
#include "update/transfer_job.h"

class TransferRun {
 public:
  TransferRun() = default;
  // The worker never outlives its window: a run still going is stopped and waited for.
  ~TransferRun();
  TransferRun(const TransferRun&) = delete;
  TransferRun& operator=(const TransferRun&) = delete;

  // Starts the worker over `job`, reporting to `window`. False when no thread could start.
  bool Start(TransferJob& job, HWND window);
  // From the start until the worker has been collected.
  bool Running() const { return worker.Started(); }
  // Waits for a worker that has reported its end, and collects it.
  void Collect();
  // Tells the worker to stop before its next write, cancels a write that blocks, and waits
  // for its end steps.
  void StopAndCollect();

 private:
  void WaitForWorker(bool cancelWrites);

  std::atomic<bool> stop{false};
  WindowTransferObserver observer;
  TransferWorkerContext context;
  WorkerThread worker;
};

#endif
