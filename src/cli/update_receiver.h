// One receiver updated: the update command on it, through the worker and its progress to the
// transfer's end and the last line; then the run's record of that end.
#ifndef OSVANE_CLI_UPDATE_RECEIVER_H
#define OSVANE_CLI_UPDATE_RECEIVER_H

#include <cstdint>

#include "cli/commands.h"
#include "cli/receiver_run.h"
#include "cli/transfer_end.h"
#include "device/device_link.h"
#include "device/presence_check.h"
#include "update/update_command.h"

// The update command on the receiver last seen as `presence`, through the worker to the last
// line; returns the exit code, and the record says how the run ended.
int UpdateReceiver(ReceiverRun& run, const FlashOptions& options, DeviceAccess& device,
                   Presence presence);

// What the progress saw of a transfer by its end.
struct TransferCounts {
  std::uint32_t bytesSent = 0;
  std::uint32_t payloadLength = 0;
  std::uint64_t elapsedMs = 0;
};

// The record of a transfer that ended as `end`, of the file `loaded` as it was sent; returns
// the run's exit code.
int RecordTransferEnd(ReceiverRun& run, const TransferEndRow& end, const LoadedFile& loaded,
                      const TransferCounts& counts);

#endif
