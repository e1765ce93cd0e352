// The looks at the update file that come before a receiver is touched: the digest that
// --expect-sha256 wants, the size that the load would refuse, and the header tests that every
// receiver would meet.
#ifndef OSVANE_CLI_FLASH_FILE_CHECKS_H
#define OSVANE_CLI_FLASH_FILE_CHECKS_H

#include <optional>

#include "cli/commands.h"
#include "cli/receiver_run.h"

// Before the receiver is looked at: the digest that --expect-sha256 wants, a file too large to
// load refused by its size first. A record alone takes the digest from the load, or at a
// refusal. The exit code of a refusal or a stop (recorded when `recordStop`), or none when
// the run may go on.
std::optional<int> CheckFileFirst(ReceiverRun& run, const FlashOptions& options,
                                  bool recordStop = true);

// The refusal of a file that the update command would refuse itself, whatever the receiver
// (it cannot be opened or read, or its header fails the tests), shown and recorded as that
// command's run shows it. Its exit code, or none for a file that the command takes.
std::optional<int> RefuseFileAsIs(ReceiverRun& run, const FlashOptions& options);

// Why this computer cannot take the file's digest, and what follows from that.
std::string DigestUnavailableText(const std::string& why, const char* consequence);

#endif
