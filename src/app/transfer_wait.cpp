#include "app/transfer_wait.h"

#include "platform/trace.h"

namespace {

// How often a stopping worker's pending write is cancelled again: the worker may have been
// between two writes at the first cancel.
constexpr DWORD CANCEL_INTERVAL_MS = 20;
// After a failed wait: how long the thread is looked at before the next turn serves again.
constexpr DWORD FAILED_WAIT_LOOK_MS = 5;

void ServeSentMessages() {
  MSG message;
  PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
}

void WaitServingSentMessages(TransferWorker& worker, bool cancelWrites) {
  HANDLE thread = static_cast<HANDLE>(worker.NativeHandle());
  if (thread == nullptr) {
    return;
  }
  WaitForThreadServingSentMessages(thread, cancelWrites ? CANCEL_INTERVAL_MS : INFINITE, [&] {
    if (cancelWrites) {
      worker.CancelBlockedWrite();
    }
  });
  worker.Join();  // it has ended: this returns at once
}

}  // namespace

void WaitForThreadServingSentMessages(HANDLE thread, DWORD turnMs,
                                      const std::function<void()>& eachTurn, MessageWait wait) {
  bool failureTraced = false;
  for (;;) {
    eachTurn();
    // The worker may be inside a synchronous message to this thread: serve it while waiting.
    const DWORD woke = wait(1, &thread, FALSE, turnMs, QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) {
      return;
    }
    ServeSentMessages();
    if (woke != WAIT_FAILED) {
      continue;
    }
    // Leaving now would leave a worker that is inside its send waiting on this thread, and
    // this thread on it: only the thread's own end lets the wait go.
    if (!failureTraced) {
      failureTraced = true;
      Trace("the wait for the transfer worker failed (system error %u); it goes on by looks",
            LastSystemError());
    }
    const DWORD looked = WaitForSingleObject(thread, FAILED_WAIT_LOOK_MS);
    if (looked == WAIT_OBJECT_0) {
      return;
    }
    if (looked == WAIT_FAILED) {
      Sleep(FAILED_WAIT_LOOK_MS);
    }
  }
}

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
