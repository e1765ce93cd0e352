#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/inspect_report.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "text/catalog_keys.h"
#include "update/file_access.h"

namespace {

// The file is judged as flash judges it before anything is read from it: opened as for the
// header read (others may read it, nobody may write it), its size taken and tested as for
// the load. A file that flash would refuse is never reported as passing. The exit code is
// the one flash would give.
int JudgeAsFlashWould(const std::string& path) {
  PlatformFileAccess files;
  const LoadableFile loadable = OpenLoadableFile(files, path.c_str(), FileShare::Read);
  if (loadable.handle != INVALID_PLATFORM_HANDLE) {
    files.Close(loadable.handle);
    return EXIT_COMPLETE;
  }
  const FileFailure failure = loadable.error.failure;
  if (failure == FileFailure::SizeUnknown || failure == FileFailure::TooLarge) {
    PrintError(LoadFailureText(path, loadable.error));
    return EXIT_LOAD_OR_START;
  }
  PrintError(FileRefusalText(path, loadable.error));
  return EXIT_CANNOT_OPEN;
}

}  // namespace

int RunInspect(const std::string& path, bool json) {
  // Nothing here looks at a stop flag: Ctrl+C ends inspect as it ends any program.
  RestoreUsualSignals();
  const int judged = JudgeAsFlashWould(path);
  if (judged != EXIT_COMPLETE) {
    return judged;
  }
  InspectReport report;
  if (ReadInspectReport(path, &report) != InspectRead::Done) {
    // Opened a moment ago: it has been swapped or has failed on the way.
    PrintError(FileRefusalText(path, FileError{FileFailure::ReadError, 0}));
    return EXIT_CANNOT_OPEN;
  }
  const std::string text = json ? RenderInspectJson(report, CatalogOrBuiltinText) + "\n"
                                : RenderInspectText(report, CatalogOrBuiltinText);
  WriteText(stdout, text);
  std::fflush(stdout);
  return ExitCodeFor(report.verdict);
}
