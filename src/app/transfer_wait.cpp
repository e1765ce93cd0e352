#include "app/transfer_wait.h"

#include <windows.h>

namespace {

// How often a stopping worker's pending write is cancelled again: the worker may have been
// between two writes at the first cancel.
constexpr DWORD CANCEL_INTERVAL_MS = 20;

void WaitServingSentMessages(TransferWorker& worker, bool cancelWrites) {
  HANDLE thread = static_cast<HANDLE>(worker.NativeHandle());
  if (thread == nullptr) {
    return;
  }
  for (;;) {
    if (cancelWrites) {
      worker.CancelBlockedWrite();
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

}  // namespace

void JoinTransfer(TransferWorker& worker) {
  WaitServingSentMessages(worker, false);
}

void StopAndJoinTransfer(TransferWorker& worker) {
  if (!worker.Running()) {
    return;
  }
  worker.RequestStop();
  WaitServingSentMessages(worker, true);
}
