// Where the record of a `flash` goes: the last line of standard output with --json, and one
// line appended to the --log file.
#ifndef OSVANE_CLI_FLASH_REPORT_H
#define OSVANE_CLI_FLASH_REPORT_H

#include <cstdio>
#include <string>

#include "cli/flash_record.h"
#include "platform/file_io.h"
#include "platform/platform_handle.h"

struct FlashReportSettings {
  bool json = false;
  std::string logPath;  // empty: no log
  std::FILE* out = stdout;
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

  // Prints the record as the last line (with --json) and appends it to the log, if one is
  // open, in one write that is flushed before this returns. False when the log did not take it.
  bool Finish(const FlashRecord& record);

 private:
  FlashReportSettings settings;
  PlatformHandle log = INVALID_PLATFORM_HANDLE;
};

#endif
