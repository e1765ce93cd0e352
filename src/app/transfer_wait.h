// The window thread's wait for the transfer worker. The worker's progress message is sent
// synchronously to this thread, so the wait goes on serving sent messages: neither thread
// waits for the other forever.
#ifndef OSVANE_APP_TRANSFER_WAIT_H
#define OSVANE_APP_TRANSFER_WAIT_H

#include "update/transfer_worker.h"

// Waits for a worker that has reported its end, and joins it.
void JoinTransfer(TransferWorker& worker);

// Tells a running worker to stop before its next write, cancels a write that blocks (again
// every 20 ms, since the worker may have been between two writes), waits for its end steps
// and joins it. Harmless when none runs.
void StopAndJoinTransfer(TransferWorker& worker);

#endif
