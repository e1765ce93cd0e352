#include <atomic>
#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "cli/console_front_end.h"
#include "cli/console_progress.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "cli/progress_format.h"
#include "device/presence_check.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "text/catalog_keys.h"
#include "update/file_access.h"
#include "update/update_command.h"

namespace {

// Outcomes that end without a catalog message: say in plain words what failed.
const char* FailureText(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::LoadFailed:
      return "the update file could not be loaded into memory; nothing was sent.";
    case UpdateOutcome::WorkerNotStarted:
      return "the transfer could not be started; nothing was sent.";
    case UpdateOutcome::Busy:
      return "internal failure: a transfer still owns the transfer record.";
    default:
      return nullptr;
  }
}

// Ctrl+C and the stop signals raise it; the worker stops at its next write or ends the one
// that waits. It must outlive the worker.
std::atomic<bool> stopRequested{false};

// The cut-short text blames the receiver: a stop on request shows the key alone.
std::string NoText(const char*) {
  return std::string();
}

}  // namespace

int RunFlash(const std::string& path, bool quiet) {
  DeviceLink device;
  // The one look at the device that the command's presence question is answered from.
  const Presence presence = CheckPresence(device);
  if (presence == Presence::LibraryMissing) {
    PrintError(KeyedText(KEY_LIBRARY_MISSING));
    return EXIT_LIBRARY_MISSING;
  }

  ConsoleProgress progress(ChooseProgressStyle(quiet), stdout);
  ConsoleFrontEndSettings settings;
  settings.filePath = path;
  settings.deviceConnected = presence == Presence::Present;
  settings.quiet = quiet;
  ConsoleFrontEnd frontEnd(settings, progress, stopRequested);

  RaiseFlagOnInterrupt(&stopRequested, EXIT_CUT_SHORT);
  SurviveClosedOutput();
  PlatformFileAccess files;
  UpdateCommand command(frontEnd, UpdateServices{files, GeneralHeap(), device}, TheTransferJob());
  const UpdateOutcome outcome = command.Run();
  if (outcome != UpdateOutcome::Started) {
    if (outcome == UpdateOutcome::LoadFailed &&
        command.LastFileError().failure != FileFailure::None) {
      PrintError(LoadFailureText(path, command.LastFileError()) + "; nothing was sent.");
    } else if (const char* failure = FailureText(outcome)) {
      PrintError(failure);
    }
    return ExitCodeFor(outcome);
  }

  frontEnd.JoinWorker();
  if (!progress.Finished()) {
    PrintError("internal failure: the transfer ended without a result.");
    return EXIT_INTERNAL_FAILURE;
  }
  const TransferOutcome transfer = progress.Outcome();
  const bool complete = transfer == TransferOutcome::Complete;
  const bool stopped = !complete && stopRequested.load(std::memory_order_acquire);
  const char* key = complete ? KEY_TRANSFER_COMPLETE : KEY_TRANSFER_CUT_SHORT;
  const std::string line =
      FormatFinalLine(transfer, progress.BytesSent(), progress.PayloadLength(), stopped,
                      stopped ? KeyedText(key, NoText) : KeyedText(key));
  WriteText(stdout, line + "\n");
  std::fflush(stdout);
  return ExitCodeFor(transfer);
}
