#include "cli/receiver_run.h"

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "cli/presence_wait.h"
#include "platform/console.h"
#include "text/catalog_keys.h"
#include "update/file_access.h"
#include "update/update_constants.h"
#include "version.h"

std::atomic<bool>& FlashStopFlag() {
  static std::atomic<bool> stopRequested{false};
  return stopRequested;
}

FlashReportSettings ReportSettingsFor(const FlashOptions& options) {
  FlashReportSettings settings;
  settings.json = options.json;
  settings.logPath = options.logPath;
  settings.stop = &FlashStopFlag();
  return settings;
}

bool WantsRecord(const FlashOptions& options) {
  return options.json || !options.logPath.empty();
}

ReceiverRun::ReceiverRun(const FlashOptions& options, FlashReport& report)
    : report(report), startedMs(MonotonicMilliseconds()) {
  record.file = options.path;
}

UpdateHeaderRead ReceiverRun::DigestFile() {
  PlatformFileAccess files;
  std::uint8_t header[HEADER_READ_SIZE];
  HeaderReadWants wants;
  wants.wholeFile = true;
  wants.loadableOnly = true;
  wants.stop = &FlashStopFlag();
  UpdateHeaderRead read = ReadUpdateHeader(files, record.file.c_str(), header, wants);
  if (read.digestOk) {
    record.fileKnown = true;
    record.fileSize = read.size;
    record.fileSha256 = read.fileSha256;
    record.payloadKnown = true;
    record.payloadSize = read.size > HEADER_BLOCK_SIZE ? read.size - HEADER_BLOCK_SIZE : 0;
  }
  return read;
}

double ReceiverRun::Seconds() const {
  return static_cast<double>(MonotonicMilliseconds() - startedMs) / 1000.0;
}

int ReceiverRun::Refuse(const Refusal& refusal) {
  PrintError(refusal.shown);
  return RecordRefusal(refusal.exitCode, refusal.key, refusal.recorded);
}

int ReceiverRun::RecordRefusal(int exitCode, const char* key, const std::string& text) {
  if (digestOnRefusal && !record.fileKnown) {
    DigestFile();
  }
  record.outcome = FLASH_REFUSED;
  record.key = key;
  record.text = text;
  record.seconds = Seconds();
  return Finish(exitCode);
}

int ReceiverRun::StopBeforeTransfer(const char* during) {
  PrintError(KeyedText(KEY_STOPPED_BEFORE_TRANSFER) + " (" + during + ")");
  record.outcome = FLASH_STOPPED;
  record.key = KEY_STOPPED_BEFORE_TRANSFER;
  record.text = CatalogOrBuiltinText(KEY_STOPPED_BEFORE_TRANSFER);
  return Finish(EXIT_CUT_SHORT);
}

int ReceiverRun::Finish(int exitCode) {
  record.exitCode = exitCode;
  const RecordWrite wrote = report.Finish(record);
  recordWritten = wrote.written;
  if (!wrote.written) {
    // After the final line, which says how the update itself ended.
    PrintError(wrote.failure);
  }
  return RecordExitCode(exitCode, wrote.written);
}

std::string OpenFlashLog(FlashReport& report, const std::string& logPath) {
  FileError error;
  if (report.OpenLog(&error)) {
    return std::string();
  }
  // A usage error like the others: the words named a file that cannot take the records.
  const std::string why = error.failure == FileFailure::AccessDenied
                              ? std::string("no permission to read and write it")
                              : FileFailureText(error);
  return "the log file cannot be opened for appending (" + logPath + ": " + why +
         "); name one that can be read and written" +
         "\nRun '" OSVANE_CLI_NAME " flash --help' for the usage.";
}

std::optional<int> RefuseUnopenedLog(FlashReport& report, const FlashOptions& options) {
  const std::string failure = OpenFlashLog(report, options.logPath);
  if (failure.empty()) {
    return std::nullopt;
  }
  FlashOptions withoutLog = options;
  withoutLog.logPath.clear();
  return RefuseFlash(withoutLog, EXIT_USAGE, failure);
}
