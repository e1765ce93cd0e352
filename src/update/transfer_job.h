// The one record that the update command fills and the transfer worker then owns.
#ifndef OSVANE_UPDATE_TRANSFER_JOB_H
#define OSVANE_UPDATE_TRANSFER_JOB_H

#include <atomic>
#include <cstdint>

#include "platform/platform_handle.h"

struct TransferJob {
  std::uint32_t bytesSent = 0;    // payload bytes written so far
  std::uint32_t payloadSize = 0;  // the file's length; the payload length once the worker runs
  std::uint8_t* payload = nullptr;
  PlatformHandle pipe = INVALID_PLATFORM_HANDLE;

  // True from the moment the update command hands the record over until the worker has
  // freed the block and closed the pipe. Nothing else may touch the fields meanwhile.
  std::atomic<bool> ownedByWorker{false};
};

// The process-wide record.
TransferJob& TheTransferJob();

#endif
