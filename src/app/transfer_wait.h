// The window thread's wait for the transfer worker. The worker's progress message is sent
// synchronously to this thread, so the wait goes on serving sent messages: neither thread
// waits for the other forever.
#ifndef OSVANE_APP_TRANSFER_WAIT_H
#define OSVANE_APP_TRANSFER_WAIT_H

#include <windows.h>

#include <functional>

#include "update/transfer_worker.h"

// Waits for a worker that has reported its end, and joins it.
void JoinTransfer(TransferWorker& worker);

// Tells a running worker to stop before its next write, cancels a write that blocks (again
// every 20 ms, since the worker may have been between two writes), waits for its end steps
// and joins it. Harmless when none runs.
void StopAndJoinTransfer(TransferWorker& worker);

// The wait for a handle or a sent message, as MsgWaitForMultipleObjects takes it.
using MessageWait = DWORD(WINAPI*)(DWORD count, const HANDLE* handles, BOOL waitAll,
                                   DWORD milliseconds, DWORD wakeMask);

// Waits until `thread` has ended, serving the messages sent to this thread meanwhile, with
// `eachTurn` before every wait of at most `turnMs`. It returns only once the thread has ended:
// a wait that fails is followed by a look at the thread itself, and by more serving while it
// runs. `wait` is MsgWaitForMultipleObjects but in tests.
void WaitForThreadServingSentMessages(HANDLE thread, DWORD turnMs,
                                      const std::function<void()>& eachTurn,
                                      MessageWait wait = MsgWaitForMultipleObjects);

#endif
