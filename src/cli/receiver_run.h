// One receiver's update run of `flash`: its record, its clock and the report that the record
// goes to once the run ends, and the refusals that end it. A single flash makes one such run;
// --repeat makes one per receiver.
#ifndef OSVANE_CLI_RECEIVER_RUN_H
#define OSVANE_CLI_RECEIVER_RUN_H

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/flash_record.h"
#include "cli/flash_report.h"
#include "update/update_file_read.h"

// Raised by Ctrl+C and the stop signals; the worker stops at its next write or ends the one
// that waits, and a wait ends. It outlives every worker.
std::atomic<bool>& FlashStopFlag();

// Where the records of a flash with these options go; a stop ends a wait for the log.
FlashReportSettings ReportSettingsFor(const FlashOptions& options);

// Whether the options ask for a record: --json or --log.
bool WantsRecord(const FlashOptions& options);

// A run refused before its transfer: told on standard error as `shown`, recorded as
// `recorded` with its key (or none), and ended with `exitCode`.
struct Refusal {
  const char* key;
  std::string shown;
  std::string recorded;
  int exitCode;
};

class ReceiverRun {
 public:
  ReceiverRun(const FlashOptions& options, FlashReport& report);

  FlashRecord record;

  // Reads the whole file as the load would take it, for its size and digest.
  UpdateHeaderRead DigestFile();
  // The record wants the file's digest, which no look before the load took: a refusal takes
  // it then.
  void DigestOnRefusal() { digestOnRefusal = true; }

  // Tells the refusal and records it; returns its exit code (or RecordExitCode's).
  int Refuse(const Refusal& refusal);
  // A refusal that was told already: the record alone.
  int RecordRefusal(int exitCode, const char* key, const std::string& text);
  // A stop on request before the transfer began, `during` saying when ("while waiting for a
  // receiver"): nothing was sent.
  int StopBeforeTransfer(const char* during);
  // Writes the record where it was asked for; returns the exit code, which a record that was
  // not written makes RecordExitCode's.
  int Finish(int exitCode);
  bool RecordWritten() const { return recordWritten; }
  // From the run's start, in seconds.
  double Seconds() const;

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

#endif
