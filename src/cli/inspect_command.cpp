#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/flash_report.h"
#include "cli/inspect_report.h"
#include "cli/message_text.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "text/catalog_keys.h"
#include "update/file_access.h"

namespace {

// A refusal of the file, told on standard error, and with --json its record on standard
// output: the key (or none) and the text without the key.
int RefuseUnread(const std::string& path, bool json, int exitCode, const char* key,
                 const std::string& line, const std::string& text) {
  PrintError(line);
  if (json) {
    WriteRecordLine(stdout, RenderInspectRefusalJson(path, key, text, exitCode));
  }
  return exitCode;
}

int RefuseCannotRead(const std::string& path, bool json, const FileError& error) {
  return RefuseUnread(path, json, EXIT_CANNOT_OPEN, KEY_NO_FILE, FileRefusalText(path, error),
                      FileRefusalRecordText(path, error));
}

// The file is judged as flash judges it before anything is read from it: opened as for the
// header read (others may read it, nobody may write it), its size taken and tested as for
// the load. A file that flash would refuse is never reported as passing. The exit code is
// the one flash would give.
int JudgeAsFlashWould(const std::string& path, bool json) {
  PlatformFileAccess files;
  const LoadableFile loadable = OpenLoadableFile(files, path.c_str(), FileShare::Read);
  if (loadable.handle != INVALID_PLATFORM_HANDLE) {
    files.Close(loadable.handle);
    return EXIT_COMPLETE;
  }
  const FileFailure failure = loadable.error.failure;
  if (failure == FileFailure::SizeUnknown || failure == FileFailure::TooLarge) {
    const std::string text = LoadFailureText(path, loadable.error);
    return RefuseUnread(path, json, EXIT_LOAD_OR_START, nullptr, text, text);
  }
  return RefuseCannotRead(path, json, loadable.error);
}

}  // namespace

int RefuseInspect(const std::string& path, bool json, int exitCode, const std::string& message) {
  // The record keeps the reason alone, not the hint that follows it.
  return RefuseUnread(path, json, exitCode, nullptr, message,
                      message.substr(0, message.find('\n')));
}

int RunInspect(const std::string& path, bool json) {
  // Nothing here looks at a stop flag: Ctrl+C ends inspect as it ends any program.
  RestoreUsualSignals();
  const int judged = JudgeAsFlashWould(path, json);
  if (judged != EXIT_COMPLETE) {
    return judged;
  }
  InspectReport report;
  if (ReadInspectReport(path, &report) != InspectRead::Done) {
    // Opened a moment ago: it has been swapped or has failed on the way.
    return RefuseCannotRead(path, json, FileError{FileFailure::ReadError, 0});
  }
  if (json) {
    WriteRecordLine(stdout, RenderInspectJson(report, CatalogOrBuiltinText));
  } else {
    WriteText(stdout, RenderInspectText(report, CatalogOrBuiltinText));
    std::fflush(stdout);
  }
  return ExitCodeFor(report.verdict);
}
