#include "cli/flash_report.h"

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "cli/progress_format.h"
#include "platform/console_text.h"
#include "platform/file_io.h"

std::FILE* HumanLineStream(bool json) {
  return json ? stderr : stdout;
}

bool WriteRecordLine(std::FILE* out, const std::string& record) {
  std::clearerr(out);  // an earlier line's failure is not this record's
  return WriteText(out, record + "\n") && std::fflush(out) == 0 && std::ferror(out) == 0;
}

FlashReport::~FlashReport() {
  ClosePlatformHandle(log);
}

bool FlashReport::OpenLog(FileError* error) {
  if (settings.logPath.empty() || log != INVALID_PLATFORM_HANDLE) {
    return true;
  }
  log = OpenFileForAppending(settings.logPath.c_str(), error);
  return log != INVALID_PLATFORM_HANDLE;
}

namespace {

std::string AppendFailureText(const AppendResult& result, std::uint32_t lockWaitMs) {
  switch (result.end) {
    case AppendEnd::Appended:
      break;
    case AppendEnd::LockHeld:
      return "another program held its lock for " + FormatDuration(lockWaitMs) + "; let it finish";
    case AppendEnd::Stopped:
      return "stopped on request while another program held its lock";
    case AppendEnd::NotTaken:
      return FileFailureText(result.error);
  }
  return "no reason given";
}

}  // namespace

RecordWrite FlashReport::Finish(const FlashRecord& finished) {
  FlashRecord record = finished;
  RecordWrite wrote;
  if (!settings.logPath.empty()) {
    std::string why = "it could not be opened";
    if (log != INVALID_PLATFORM_HANDLE) {
      // The line and its end in one append: another writer's line never lands inside it.
      const std::string line = FlashRecordJson(record) + "\n";
      const AppendResult appended =
          AppendToFile(log, line.data(), static_cast<std::uint32_t>(line.size()),
                       AppendWait{settings.lockWaitMs, settings.stop});
      why = AppendFailureText(appended, settings.lockWaitMs);
      wrote.written = appended.end == AppendEnd::Appended;
    } else {
      wrote.written = false;
    }
    if (!wrote.written) {
      wrote.failure = "the record could not be appended to the log file (" + settings.logPath +
                      ": " + why + ")";
      record.exitCode = RecordExitCode(record.exitCode, false);
    }
  }
  if (settings.json) {
    if (!WriteRecordLine(settings.out, FlashRecordJson(record))) {
      wrote.failure += wrote.written ? "" : "; ";
      wrote.failure += "the record could not be written to standard output";
      wrote.written = false;
    }
  }
  return wrote;
}
