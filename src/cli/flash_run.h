// One update run of `flash` on one receiver: the file checked before the receiver is touched,
// the update command, its worker and the last line, and the run's record. A single flash makes
// one such run; --repeat makes one per receiver.
#ifndef OSVANE_CLI_FLASH_RUN_H
#define OSVANE_CLI_FLASH_RUN_H

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/flash_record.h"
#include "cli/flash_report.h"
#include "device/presence_check.h"
#include "update/update_file_read.h"

// Raised by Ctrl+C and the stop signals; the worker stops at its next write or ends the one
// that waits, and a wait ends. It outlives every worker.
std::atomic<bool>& FlashStopFlag();

// Where the records of a flash with these options go; a stop ends a wait for the log.
FlashReportSettings ReportSettingsFor(const FlashOptions& options);

// The run's record, its clock and the report that it goes to once the run ends.
class FlashRun {
 public:
  FlashRun(const FlashOptions& options, FlashReport& report);

  FlashRecord record;

  // Reads the whole file as the load would take it, for its size and digest.
  UpdateHeaderRead DigestFile();
  // The record wants the file's digest, which no look before the load took: a refusal takes
  // it then.
  void DigestOnRefusal() { digestOnRefusal = true; }

  // A refusal: its key (or none) and its text.
  int Refuse(int exitCode, const char* key, const std::string& text);
  // A stop on request before the transfer began, `during` saying when ("while waiting for a
  // receiver"): nothing was sent.
  int StopBeforeTransfer(const char* during);
  // Writes the record where it was asked for; returns the exit code, which a record that was
  // not written makes RecordExitCode's.
  int Finish(int exitCode);
  bool RecordWritten() const { return recordWritten; }

 private:
  FlashReport& report;
  std::uint64_t startedMs;
  bool digestOnRefusal = false;
  bool recordWritten = true;
};

// Opens the report's log; the message of the failure (a usage error, with the pointer to the
// usage), or empty when it opened or there is none.
std::string OpenFlashLog(FlashReport& report, const std::string& logPath);

// Opens the report's log; one that cannot be opened refuses the run (exit 2), told and, with
// --json, recorded on standard output. Empty when the run may go on.
std::optional<int> RefuseUnopenedLog(FlashReport& report, const FlashOptions& options);

// Before the receiver is looked at: the digest that --expect-sha256 wants, a file too large to
// load refused by its size first. A record alone takes the digest from the load, or at a
// refusal. Returns the exit code of a refusal or a stop (with its record when `recordStop`),
// or 0 when the run may go on.
int CheckFileFirst(FlashRun& run, const FlashOptions& options, bool recordStop = true);

// The refusal of a file that the update command would refuse itself, whatever the receiver
// (it cannot be opened or read, or its header fails the tests), shown and recorded as that
// command's run shows it. Returns its exit code, or 0 for a file that the command takes.
int RefuseFileAsIs(FlashRun& run, const FlashOptions& options);

// The update command on the receiver last seen as `presence`, through the worker to the last
// line; returns the exit code, and the record says how the run ended.
int FlashReceiver(FlashRun& run, const FlashOptions& options, DeviceAccess& device,
                  Presence presence);

#endif
