// The one record that the update command fills and the transfer worker then owns.
#ifndef OSVANE_UPDATE_TRANSFER_JOB_H
#define OSVANE_UPDATE_TRANSFER_JOB_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/platform_handle.h"
#include "update/block_allocator.h"
#include "update/update_constants.h"
#include "update/update_guards.h"
#include "update/update_request.h"

struct TransferJob {
  std::uint32_t bytesSent = 0;  // payload bytes written so far
  // The whole update file as the update command loaded it: the header block, then the
  // payload. Neither moves while the worker streams it.
  std::uint8_t* file = nullptr;
  std::uint32_t fileSize = 0;
  PlatformHandle pipe = INVALID_PLATFORM_HANDLE;
  // The allocator that `file` came from, and the one it goes back to: set together with
  // `file` by HoldFile, cleared by ReleaseFile.
  BlockAllocator* fileHeap = nullptr;
  std::size_t fileBlockSize = 0;  // as allocated, for its release
  // The guards whose lock the update command took for this transfer: the worker keeps the
  // computer awake through them and gives the lock back after its end steps. Null for none.
  UpdateGuards* guards = nullptr;
  // What the run was asked, as the update command took it.
  UpdateRequest request;

  // True from the moment the update command hands the record over until the worker has
  // freed the block and closed the pipe. Nothing else may touch the fields meanwhile.
  std::atomic<bool> ownedByWorker{false};

  // Whether the file holds a whole header read, as every file from the update command does:
  // only such a file has a command block and a payload to stream.
  bool Streamable() const { return file != nullptr && fileSize >= HEADER_READ_SIZE; }
  // The payload: the file from HEADER_BLOCK_SIZE to its end; empty unless Streamable.
  const std::uint8_t* Payload() const { return Streamable() ? file + HEADER_BLOCK_SIZE : nullptr; }
  std::uint32_t PayloadSize() const { return Streamable() ? fileSize - HEADER_BLOCK_SIZE : 0; }

  // Takes over `block` (the whole file, `size` bytes) and the allocator it came from.
  void HoldFile(HeapBlock& block, std::uint32_t size) {
    fileHeap = &block.Heap();
    fileBlockSize = block.Size();
    file = block.HandOn();
    fileSize = size;
  }
  // Gives the block back to its allocator, once. `file` keeps its value, naming the freed
  // block, until the record is filled anew.
  void ReleaseFile() {
    if (fileHeap != nullptr && file != nullptr) {
      fileHeap->Free(file, fileBlockSize);
    }
    fileHeap = nullptr;
  }
};

// The process-wide record. One per process, not one per command: the command line builds a
// command for every run (each of a repeat), the window keeps one for its life, yet there is
// one receiver and one worker at a time. Every command looks at this one record's
// `ownedByWorker` before it writes a field, so none fills a record that a worker, whichever
// command started it, is still reading.
TransferJob& TheTransferJob();

#endif
