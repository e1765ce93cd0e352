// Where the record of a `flash` goes: the last line of standard output with --json, and one
// line appended to the --log file.
#ifndef OSVANE_CLI_FLASH_REPORT_H
#define OSVANE_CLI_FLASH_REPORT_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/flash_record.h"
#include "platform/file_io.h"
#include "platform/platform_handle.h"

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
  // returns, then prints it as the last line (with --json). A record that the log did not take
  // is printed with the exit code that the run then ends with (RecordExitCode).
  RecordWrite Finish(const FlashRecord& record);

 private:
  FlashReportSettings settings;
  PlatformHandle log = INVALID_PLATFORM_HANDLE;
};

#endif
