#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.h"
#include "cli/console_front_end.h"
#include "cli/console_progress.h"
#include "cli/exit_codes.h"
#include "cli/file_digest.h"
#include "cli/flash_record.h"
#include "cli/flash_report.h"
#include "cli/message_text.h"
#include "cli/progress_format.h"
#include "device/presence_check.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "platform/pause.h"
#include "text/catalog_keys.h"
#include "update/file_access.h"
#include "update/machine_guards.h"
#include "update/update_command.h"
#include "update/update_constants.h"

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

constexpr const char* STOPPED_TEXT = "The update was stopped on request.";

// Ctrl+C and the stop signals raise it; the worker stops at its next write or ends the one
// that waits. It must outlive the worker.
std::atomic<bool> stopRequested{false};

// The cut-short text blames the receiver: a stop on request shows the key alone.
std::string NoText(const char*) {
  return std::string();
}

// The run's record, its clock and where it goes once the run ends.
class FlashEnd {
 public:
  explicit FlashEnd(const FlashOptions& options)
      : report(FlashReportSettings{options.json, options.logPath, stdout}),
        startedMs(MonotonicMilliseconds()) {
    record.file = options.path;
  }

  FlashRecord record;

  // Takes size and digest of the whole file, when it can be read.
  FileDigest DigestFile() {
    FileDigest digest = DigestWholeFile(record.file);
    if (digest.ok) {
      record.fileKnown = true;
      record.fileSize = digest.size;
      record.fileSha256 = digest.sha256;
      record.payloadKnown = true;
      record.payloadBytes = digest.size > HEADER_BLOCK_SIZE ? digest.size - HEADER_BLOCK_SIZE : 0;
    }
    return digest;
  }

  bool OpenLog(const std::string& logPath) {
    FileError error;
    if (report.OpenLog(&error)) {
      return true;
    }
    PrintError("the log file cannot be opened for appending (" + logPath + ": " +
               FileFailureText(error) + ")");
    return false;
  }

  // A refusal: its key (or none) and its text.
  int Refuse(int exitCode, const char* key, const std::string& text) {
    record.outcome = FLASH_REFUSED;
    record.key = key;
    record.text = text;
    record.seconds = static_cast<double>(MonotonicMilliseconds() - startedMs) / 1000.0;
    return Finish(exitCode);
  }

  int Finish(int exitCode) {
    if (!report.Finish(record)) {
      PrintError("the record could not be appended to the log file.");
    }
    return exitCode;
  }

 private:
  FlashReport report;
  std::uint64_t startedMs;
};

// The exit code of a refusal of a file that is not the one expected, or 0 when it is.
int RefuseUnexpectedFile(FlashEnd& end, const FlashOptions& options, const FileDigest& digest) {
  if (digest.ok) {
    if (SameSha256(digest.sha256, options.expectSha256)) {
      return 0;
    }
    PrintError(KeyedText(KEY_FILE_NOT_EXPECTED) + " (" + options.path + ": SHA-256 " +
               digest.sha256 + ")");
    return end.Refuse(EXIT_FILE_REFUSED, KEY_FILE_NOT_EXPECTED,
                      CatalogOrBuiltinText(KEY_FILE_NOT_EXPECTED));
  }
  if (digest.error.failure != FileFailure::None) {
    PrintError(FileRefusalText(options.path, digest.error));
    return end.Refuse(EXIT_CANNOT_OPEN, KEY_NO_FILE,
                      CatalogOrBuiltinText(KEY_NO_FILE) + " (" + options.path + ": " +
                          FileFailureText(digest.error) + ")");
  }
  // Read whole, but the platform could not hash it: never send a file that was not checked.
  const std::string failure = "internal failure: the update file's SHA-256 could not be computed.";
  PrintError(failure);
  return end.Refuse(EXIT_INTERNAL_FAILURE, nullptr, failure);
}

// How often a waiting command looks for the receiver.
constexpr std::uint32_t WAIT_POLL_MS = 200;

// One status line, as probe gives it, each time the status changes.
void ShowStatus(Presence presence, bool quiet) {
  if (quiet || presence == Presence::LibraryMissing) {
    return;
  }
  WriteText(stdout, presence == Presence::Present
                        ? "present: " + KeyedText(KEY_DEVICE_PRESENT) + "\n"
                        : "absent: " + KeyedText(KEY_DEVICE_ABSENT) + "\n");
  std::fflush(stdout);
}

// Looks again and again until the receiver is there, the time is up or a stop is asked for;
// returns what the last look saw.
Presence WaitForReceiver(DeviceAccess& device, const FlashOptions& options, Presence seen) {
  const std::uint64_t deadline =
      MonotonicMilliseconds() + static_cast<std::uint64_t>(options.waitSeconds * 1000.0);
  ShowStatus(seen, options.quiet);
  while (seen == Presence::Absent && !stopRequested.load(std::memory_order_acquire)) {
    const std::uint64_t now = MonotonicMilliseconds();
    if (now >= deadline) {
      break;
    }
    PauseMilliseconds(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(WAIT_POLL_MS, deadline - now)));
    const Presence nowSeen = CheckPresence(device);
    if (nowSeen != seen) {
      ShowStatus(nowSeen, options.quiet);
    }
    seen = nowSeen;
  }
  return seen;
}

bool WantsRecord(const FlashOptions& options) {
  return options.json || !options.logPath.empty();
}

}  // namespace

int RefuseFlash(const FlashOptions& options, int exitCode, const std::string& message) {
  PrintError(message);
  FlashEnd end(options);
  if (!WantsRecord(options) || !end.OpenLog(options.logPath)) {
    return exitCode;
  }
  end.DigestFile();
  // The record keeps the reason alone, not the hint that follows it.
  return end.Refuse(exitCode, nullptr, message.substr(0, message.find('\n')));
}

int RunFlash(const FlashOptions& options) {
  FlashEnd end(options);
  if (!end.OpenLog(options.logPath)) {
    return EXIT_USAGE;
  }
  if (WantsRecord(options) || !options.expectSha256.empty()) {
    const FileDigest digest = end.DigestFile();
    if (!options.expectSha256.empty()) {
      // Before anything is opened on the device: a wrong file never reaches it.
      if (const int refused = RefuseUnexpectedFile(end, options, digest)) {
        return refused;
      }
    }
  }

  // Ctrl+C ends a wait as it stops a transfer.
  RaiseFlagOnInterrupt(&stopRequested, EXIT_CUT_SHORT);
  DeviceLink device;
  // The look at the device that the command's presence question is answered from.
  Presence presence = CheckPresence(device);
  if (presence == Presence::Absent && options.waitSeconds > 0) {
    presence = WaitForReceiver(device, options, presence);
    if (stopRequested.load(std::memory_order_acquire)) {
      PrintError("stopped on request while waiting for a receiver; nothing was sent.");
      end.record.outcome = FLASH_STOPPED;
      end.record.key = KEY_TRANSFER_CUT_SHORT;
      end.record.text = STOPPED_TEXT;
      return end.Finish(EXIT_CUT_SHORT);
    }
  }
  if (presence == Presence::LibraryMissing) {
    PrintError(KeyedText(KEY_LIBRARY_MISSING));
    return end.Refuse(EXIT_LIBRARY_MISSING, KEY_LIBRARY_MISSING,
                      CatalogOrBuiltinText(KEY_LIBRARY_MISSING));
  }

  ConsoleProgress progress(ChooseProgressStyle(options.quiet), stdout);
  ConsoleFrontEndSettings settings;
  settings.filePath = options.path;
  settings.deviceConnected = presence == Presence::Present;
  settings.quiet = options.quiet;
  settings.expectSha256 = options.expectSha256;
  // Before the front-end, whose worker gives the lock back through it.
  MachineGuards guards([](const std::string& line) { PrintError(line); });
  ConsoleFrontEnd frontEnd(settings, progress, stopRequested);

  SurviveClosedOutput();
  PlatformFileAccess files;
  UpdateCommand command(frontEnd, UpdateServices{files, GeneralHeap(), device, guards},
                        TheTransferJob());
  const UpdateOutcome outcome = command.Run();
  if (outcome != UpdateOutcome::Started) {
    std::string text = frontEnd.LastMessageText();
    if (outcome == UpdateOutcome::WorkerNotStarted && frontEnd.LastMessageKey() != nullptr &&
        std::strcmp(frontEnd.LastMessageKey(), KEY_FILE_NOT_EXPECTED) == 0) {
      // The loaded image was not the one checked: refused as the file would have been.
      return end.Refuse(EXIT_FILE_REFUSED, KEY_FILE_NOT_EXPECTED, text);
    }
    if (outcome == UpdateOutcome::LoadFailed &&
        command.LastFileError().failure != FileFailure::None) {
      text = LoadFailureText(options.path, command.LastFileError()) + "; nothing was sent.";
      PrintError(text);
    } else if (const char* failure = FailureText(outcome)) {
      text = failure;
      PrintError(failure);
    }
    return end.Refuse(ExitCodeFor(outcome), MessageKeyFor(outcome), text);
  }

  frontEnd.JoinWorker();
  if (!progress.Finished()) {
    PrintError("internal failure: the transfer ended without a result.");
    return end.Refuse(EXIT_INTERNAL_FAILURE, nullptr,
                      "internal failure: the transfer ended without a result.");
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

  FlashRecord& record = end.record;
  record.outcome = complete ? FLASH_COMPLETE : stopped ? FLASH_STOPPED : FLASH_CUT_SHORT;
  record.key = key;
  record.text = stopped ? std::string(STOPPED_TEXT) : CatalogOrBuiltinText(key);
  record.payloadKnown = true;
  record.payloadBytes = progress.PayloadLength();
  record.bytesSent = progress.BytesSent();
  record.seconds = static_cast<double>(progress.ElapsedMs()) / 1000.0;
  return end.Finish(ExitCodeFor(transfer));
}
