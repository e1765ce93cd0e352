// osvane-cli: the command-line front-end of the Osvane update workflow.
#include <cstdio>
#include <exception>

#include "cli/command_line.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "cli/stop_request.h"
#include "platform/command_arguments.h"
#include "platform/console.h"
#include "platform/dynamic_library.h"
#include "platform/standard_streams.h"
#include "version.h"

int main(int argc, char** argv) {
  // First of all: from here on a stop request only raises the flag (or, during a transfer on a
  // terminal, asks first), so that a flash stopped at any moment ends as stopped, with its
  // record, and output that fails is a failed write. inspect and probe give both back their
  // usual ends.
  HandleStopRequests(EXIT_CUT_SHORT);
  SurviveFailedOutput();
  // Before anything is opened: no file, pipe or socket of ours may take a closed stream's place.
  if (!EnsureStandardStreamsOpen()) {
    return EXIT_INTERNAL_FAILURE;
  }
  // Before anything could load a library: never from the current directory.
  HardenLibrarySearch();
  try {
    return RunCommandLine(CommandArgumentsUtf8(argc, argv));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: internal failure: %s%s\n", OSVANE_CLI_NAME, failure.what(),
                 REPORT_INTERNAL_FAILURE);
  } catch (...) {
    std::fprintf(stderr, "%s: internal failure%s\n", OSVANE_CLI_NAME, REPORT_INTERNAL_FAILURE);
  }
  return EXIT_INTERNAL_FAILURE;
}
