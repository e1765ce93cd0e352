#include "app/transfer_wait.h"

#include "update/block_allocator.h"

namespace {

// How often a stopping worker's pending write is cancelled again: the worker may have been
// between two writes at the first cancel.
constexpr DWORD CANCEL_INTERVAL_MS = 20;

}  // namespace

TransferRun::~TransferRun() {
  StopAndCollect();
}

bool TransferRun::Start(TransferJob& job, HWND window) {
  if (worker.Started()) {
    return false;
  }
  stop.store(false, std::memory_order_release);
  observer.SetWindow(window);
  context.job = &job;
  context.observer = &observer;
  context.heap = &GeneralHeap();
  context.stop = &stop;
  return worker.Start(TransferThreadProc, &context);
}

void TransferRun::Collect() {
  WaitForWorker(false);
}

void TransferRun::StopAndCollect() {
  if (!worker.Started()) {
    return;
  }
  stop.store(true, std::memory_order_release);
  WaitForWorker(true);
}

void TransferRun::WaitForWorker(bool cancelWrites) {
  HANDLE thread = static_cast<HANDLE>(worker.NativeHandle());
  if (thread == nullptr) {
    return;
  }
  for (;;) {
    if (cancelWrites) {
      worker.CancelBlockingWrite();
    }
    // The worker may be inside a synchronous message to this thread: serve it while waiting.
    const DWORD woke = MsgWaitForMultipleObjects(
        1, &thread, FALSE, cancelWrites ? CANCEL_INTERVAL_MS : INFINITE, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0 || woke == WAIT_FAILED) {
      break;
    }
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  worker.Join();
}
