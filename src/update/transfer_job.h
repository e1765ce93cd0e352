// The one record that the update command fills and the transfer worker then owns.
#ifndef OSVANE_UPDATE_TRANSFER_JOB_H
#define OSVANE_UPDATE_TRANSFER_JOB_H

#include <atomic>
#include <cstdint>

#include "platform/platform_handle.h"
#include "update/block_allocator.h"
#include "update/update_guards.h"

struct TransferJob {
  std::uint32_t bytesSent = 0;    // payload bytes written so far
  std::uint32_t payloadSize = 0;  // the file's length; the payload length once the worker runs
  std::uint8_t* payload = nullptr;
  PlatformHandle pipe = INVALID_PLATFORM_HANDLE;
  // The allocator that `payload` came from, and the one it goes back to: set together with
  // `payload` by HoldPayload, cleared by ReleasePayload.
  BlockAllocator* payloadHeap = nullptr;
  // The guards whose lock the update command took for this transfer: the worker keeps the
  // computer awake through them and gives the lock back after its end steps. Null for none.
  UpdateGuards* guards = nullptr;

  // True from the moment the update command hands the record over until the worker has
  // freed the block and closed the pipe. Nothing else may touch the fields meanwhile.
  std::atomic<bool> ownedByWorker{false};

  // Takes over `block` (the whole file, `size` bytes) and the allocator it came from.
  void HoldPayload(HeapBlock& block, std::uint32_t size) {
    payloadHeap = &block.Heap();
    payload = block.HandOn();
    payloadSize = size;
  }
  // Gives the block back to its allocator, once. `payload` keeps its value, naming the freed
  // block, until the record is filled anew.
  void ReleasePayload() {
    if (payloadHeap != nullptr && payload != nullptr) {
      payloadHeap->Free(payload);
    }
    payloadHeap = nullptr;
  }
};

// The process-wide record. One per process, not one per command: the command line builds a
// command for every run (each of a repeat), the window keeps one for its life, yet there is
// one receiver and one worker at a time. Every command looks at this one record's
// `ownedByWorker` before it writes a field, so none fills a record that a worker, whichever
// command started it, is still reading.
TransferJob& TheTransferJob();

#endif
