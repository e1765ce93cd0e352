// Where the record of a `flash` goes: a line of standard output with --json, and one line
// appended to the --log file. With --json standard output carries the records alone: every
// line meant for a person goes to standard error then.
#ifndef OSVANE_CLI_FLASH_REPORT_H
#define OSVANE_CLI_FLASH_REPORT_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/flash_record.h"
#include "platform/file_io.h"
#include "platform/platform_handle.h"

// The stream of the lines meant for a person (progress, notes, status lines, the final line,
// the bench's lines): standard output, or standard error when standard output carries JSON
// records alone.
std::FILE* HumanLineStream(bool json);

// Writes one record and its line end to `out` and flushes it; false when any of it failed.
bool WriteRecordLine(std::FILE* out, const std::string& record);

struct FlashReportSettings {
  bool json = false;
  std::string logPath;  // empty: no log
  std::FILE* out = stdout;
  const std::atomic<bool>* stop = nullptr;  // ends a wait for the log's lock at once
  std::uint32_t lockWaitMs = 2000;          // the longest wait for a log that another holds
};

// Whether every place that was asked for took the record, and why not.
struct RecordWrite {
  bool written = true;
  std::string failure;  // in words, for the message: "the record could not be ..."
};

class FlashReport {
 public:
  explicit FlashReport(FlashReportSettings settings) : settings(std::move(settings)) {}
  ~FlashReport();
  FlashReport(const FlashReport&) = delete;
  FlashReport& operator=(const FlashReport&) = delete;

  // Opens the log before anything else is done, so that a log that cannot be written refuses
  // the run before the receiver is touched. True when there is no log to open.
  bool OpenLog(FileError* error);

  // Appends the record to the log, if one is open, in one write that is flushed before this
  // returns, then prints it on standard output (with --json). A record that the log did not take
  // is printed with the exit code that the run then ends with (RecordExitCode).
  RecordWrite Finish(const FlashRecord& record);

 private:
  FlashReportSettings settings;
  PlatformHandle log = INVALID_PLATFORM_HANDLE;
};

#endif
