#include "cli/flash_run.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "cli/console_front_end.h"
#include "cli/console_progress.h"
#include "cli/end_colour.h"
#include "cli/exit_codes.h"
#include "cli/inspect_report.h"
#include "cli/message_text.h"
#include "cli/presence_wait.h"
#include "cli/progress_format.h"
#include "cli/stop_request.h"
#include "platform/console.h"
#include "platform/sha256.h"
#include "platform/trace.h"
#include "text/catalog_keys.h"
#include "update/file_access.h"
#include "update/machine_guards.h"
#include "update/update_command.h"
#include "update/update_constants.h"
#include "update/update_file_read.h"
#include "version.h"

namespace {

// Outcomes that end without a catalog message: say in plain words what failed. Empty for the
// others.
std::string FailureText(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::LoadFailed:
      return "the update file could not be loaded into memory; nothing was sent.";
    case UpdateOutcome::WorkerNotStarted:
      return "the transfer could not be started; nothing was sent.";
    case UpdateOutcome::Busy:
      return std::string("internal failure: a transfer still owns the transfer record") +
             REPORT_INTERNAL_FAILURE;
    default:
      return std::string();
  }
}

constexpr const char* STOPPED_READING = "while the update file was read";

// A file that cannot be opened or read, refused as the update command refuses it.
int RefuseUnreadableFile(FlashRun& run, const std::string& path, const FileError& error) {
  PrintError(FileRefusalText(path, error));
  return run.Refuse(ExitCodeFor(UpdateOutcome::CannotOpen), KEY_NO_FILE,
                    FileRefusalRecordText(path, error));
}

// Why this computer cannot take the file's digest, and what follows from that.
std::string DigestUnavailableText(const std::string& why, const char* consequence) {
  return "the update file's SHA-256 cannot be computed here (" + why + "); " + consequence;
}

// The exit code of a refusal of a file that is not the one expected, or 0 when it is.
int RefuseUnexpectedFile(FlashRun& run, const FlashOptions& options, const UpdateHeaderRead& read) {
  if (read.digestOk) {
    if (SameSha256(read.fileSha256, options.expectSha256)) {
      return 0;
    }
    const char* const key = MessageKeyFor(UpdateOutcome::NotExpectedFile);
    PrintError(KeyedText(key) + " (" + options.path + ": SHA-256 " + read.fileSha256 + ")");
    return run.Refuse(ExitCodeFor(UpdateOutcome::NotExpectedFile), key, CatalogOrBuiltinText(key));
  }
  if (read.error.failure != FileFailure::None) {
    return RefuseUnreadableFile(run, options.path, read.error);
  }
  // Read whole, but the platform could not hash it: never send a file that was not checked.
  const std::string why = PrepareSha256();
  const std::string failure =
      !why.empty() ? DigestUnavailableText(why, "nothing was sent")
                   : "internal failure: the update file's SHA-256 could not be computed" +
                         std::string(REPORT_INTERNAL_FAILURE);
  PrintError(failure);
  return run.Refuse(EXIT_INTERNAL_FAILURE, nullptr, failure);
}

void SayTrace(const char* line, void* progress) {
  static_cast<ConsoleProgress*>(progress)->Say(stderr, line, ConsoleProgress::LineKind::Raw);
}

// True the first time that a guard's shortfall of this kind is told in this process; from any
// thread, since the worker may meet one too.
bool FirstShortfallOfItsKind(const char* key) {
  static std::atomic<bool> toldMaySleep{false};
  static std::atomic<bool> toldLockNarrow{false};
  std::atomic<bool>& told = std::strcmp(key, KEY_MAY_SLEEP) == 0 ? toldMaySleep : toldLockNarrow;
  return !told.exchange(true);
}

bool WantsRecord(const FlashOptions& options) {
  return options.json || !options.logPath.empty();
}

}  // namespace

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

FlashRun::FlashRun(const FlashOptions& options, FlashReport& report)
    : report(report), startedMs(MonotonicMilliseconds()) {
  record.file = options.path;
}

UpdateHeaderRead FlashRun::DigestFile() {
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

int FlashRun::Refuse(int exitCode, const char* key, const std::string& text) {
  if (digestOnRefusal && !record.fileKnown) {
    DigestFile();
  }
  record.outcome = FLASH_REFUSED;
  record.key = key;
  record.text = text;
  record.seconds = static_cast<double>(MonotonicMilliseconds() - startedMs) / 1000.0;
  return Finish(exitCode);
}

int FlashRun::StopBeforeTransfer(const char* during) {
  PrintError(KeyedText(KEY_STOPPED_BEFORE_TRANSFER) + " (" + during + ")");
  record.outcome = FLASH_STOPPED;
  record.key = KEY_STOPPED_BEFORE_TRANSFER;
  record.text = CatalogOrBuiltinText(KEY_STOPPED_BEFORE_TRANSFER);
  return Finish(EXIT_CUT_SHORT);
}

int FlashRun::Finish(int exitCode) {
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

int CheckFileFirst(FlashRun& run, const FlashOptions& options, bool recordStop) {
  if (!WantsRecord(options) && options.expectSha256.empty()) {
    return 0;
  }
  UpdateHeaderRead read;
  if (options.expectSha256.empty()) {
    // The record alone: the load takes the digest as it reads the file, so no pass of its own
    // comes before the transfer; only the size is judged here.
    PlatformFileAccess files;
    const LoadableFile loadable = OpenLoadableFile(files, options.path.c_str(), FileShare::Read);
    files.Close(loadable.handle);
    read.error = loadable.error;
    run.DigestOnRefusal();
  } else {
    read = run.DigestFile();
  }
  if (read.stopped) {
    return recordStop ? run.StopBeforeTransfer(STOPPED_READING) : EXIT_CUT_SHORT;
  }
  if (read.error.failure == FileFailure::TooLarge) {
    // Refused by its size before a byte of it is hashed, as the load would refuse it.
    const std::string text = LoadFailureText(options.path, read.error) + "; nothing was sent.";
    PrintError(text);
    return run.Refuse(EXIT_LOAD_OR_START, nullptr, text);
  }
  // Before anything is opened on the device: a wrong file never reaches it.
  return options.expectSha256.empty() ? 0 : RefuseUnexpectedFile(run, options, read);
}

int RefuseFileAsIs(FlashRun& run, const FlashOptions& options) {
  PlatformFileAccess files;
  std::uint8_t header[HEADER_READ_SIZE];
  const UpdateHeaderRead read = ReadUpdateHeader(files, options.path.c_str(), header);
  if (!read.Read()) {
    return RefuseUnreadableFile(run, options.path, read.error);
  }
  const UpdateOutcome outcome = OutcomeFor(read.judged.verdict);
  if (outcome == UpdateOutcome::Started) {
    return 0;
  }
  const char* const key = MessageKeyFor(outcome);
  const std::string why = " (" + HeaderRefusalReason(options.path, read.judged) + ")";
  PrintError(KeyedText(key) + why);
  return run.Refuse(ExitCodeFor(outcome), key, CatalogOrBuiltinText(key) + why);
}

int FlashReceiver(FlashRun& run, const FlashOptions& options, DeviceAccess& device,
                  Presence presence) {
  if (presence == Presence::LibraryMissing) {
    PrintError(KeyedText(KEY_LIBRARY_MISSING));
    return run.Refuse(EXIT_LIBRARY_MISSING, KEY_LIBRARY_MISSING,
                      CatalogOrBuiltinText(KEY_LIBRARY_MISSING));
  }

  std::atomic<bool>& stopRequested = FlashStopFlag();
  // A stop that came before (in the first moments of the program, say) ends the run here.
  if (stopRequested.load(std::memory_order_acquire)) {
    return run.StopBeforeTransfer("before the transfer began");
  }
  // The digest's library is loaded before anything is opened on the receiver: one that fails
  // does so with the receiver untouched, and one that cannot be used is named.
  if (WantsRecord(options) || !options.expectSha256.empty()) {
    // Told once a process: a bench would repeat it for every receiver.
    static bool toldDigestFailure = false;
    const std::string digestFailure = PrepareSha256();
    if (!digestFailure.empty() && !std::exchange(toldDigestFailure, true)) {
      PrintError(DigestUnavailableText(digestFailure, "the record gives it as null"));
    }
  }
  // With --json, standard output is the record's alone.
  std::FILE* const human = HumanLineStream(options.json);
  ConsoleProgress progress(ChooseProgressStyle(options.quiet, human), human);
  ConsoleFrontEndSettings settings;
  settings.out = human;
  settings.filePath = options.path;
  settings.deviceConnected = presence == Presence::Present;
  settings.quiet = options.quiet;
  settings.stopRequests = &FlashStopRequests();
  if (presence == Presence::Absent && WaitMilliseconds(options.waitSeconds) > 0) {
    settings.waitedSeconds = options.waitSeconds;
  }
  // While the run lasts, the trace reaches its console through the drawing, never straight
  // from the worker.
  struct TraceThrough {
    explicit TraceThrough(ConsoleProgress& progress) { CaptureTrace(&SayTrace, &progress); }
    ~TraceThrough() { CaptureTrace(nullptr, nullptr); }
    TraceThrough(const TraceThrough&) = delete;
    TraceThrough& operator=(const TraceThrough&) = delete;
  } traceThrough(progress);
  // Before the front-end, whose worker gives the lock back through it. Its lines may come from
  // the worker too: they go through the drawing as well.
  MachineGuards guards(
      [&progress, &options](const GuardShortfall& shortfall) {
        // No error: a note, once a process (a bench would repeat it for every receiver), and
        // none beside a record on standard output but the lock's, which the record names too.
        // The trace has it whenever it is not told.
        const bool lock = std::strcmp(shortfall.key, KEY_LOCK_NARROW) == 0;
        if ((options.json && !lock) || !FirstShortfallOfItsKind(shortfall.key)) {
          Trace("%s", shortfall.line.c_str());
          return;
        }
        progress.Say(stderr, NoteLine(KeyedText(shortfall.key) + " (" + shortfall.reason + ")"));
      },
      &stopRequested);
  ConsoleFrontEnd frontEnd(settings, progress, stopRequested);

  PlatformFileAccess files;
  UpdateCommand command(frontEnd, UpdateServices{files, GeneralHeap(), device, guards},
                        TheTransferJob(),
                        LoadedFileCheck{options.expectSha256, WantsRecord(options)});
  progress.StartDrawing();
  const UpdateOutcome outcome = command.Run();
  run.record.lock = UpdateLockScopeName(guards.LockScope());
  if (outcome != UpdateOutcome::Started) {
    progress.Drain();
    std::string text = frontEnd.LastMessageText();
    if (outcome == UpdateOutcome::LoadFailed &&
        command.LastFileError().failure != FileFailure::None) {
      text = LoadFailureText(options.path, command.LastFileError()) + "; nothing was sent.";
      PrintError(text);
    } else if (!FailureText(outcome).empty()) {
      text = FailureText(outcome);
      PrintError(text);
    }
    return run.Refuse(ExitCodeFor(outcome), MessageKeyFor(outcome), text);
  }

  frontEnd.JoinWorker();
  if (!progress.Finished()) {
    const std::string failure =
        std::string("internal failure: the transfer ended without a result") +
        REPORT_INTERNAL_FAILURE;
    PrintError(failure);
    return run.Refuse(EXIT_INTERNAL_FAILURE, nullptr, failure);
  }
  const TransferOutcome transfer = progress.Outcome();
  const bool complete = transfer == TransferOutcome::Complete;
  const bool stopped = !complete && stopRequested.load(std::memory_order_acquire);
  // A stop on request has its own end: the cut-short text blames the receiver.
  const char* const key = complete  ? KEY_TRANSFER_COMPLETE
                          : stopped ? KEY_STOPPED_IN_TRANSFER
                                    : KEY_TRANSFER_CUT_SHORT;
  const char* const countsKey = complete  ? KEY_COMPLETE_COUNTS
                                : stopped ? KEY_STOPPED_COUNTS
                                          : KEY_CUT_SHORT_COUNTS;
  WriteEndLine(human,
               FormatFinalLine(CatalogOrBuiltinText(countsKey), progress.BytesSent(),
                               progress.PayloadLength(), progress.ElapsedMs(), KeyedText(key)),
               complete ? EndTone::Good : EndTone::Bad);

  FlashRecord& record = run.record;
  // The file as it was sent, never as an earlier look saw it.
  const LoadedFile& loaded = command.Loaded();
  record.fileKnown = loaded.known;
  record.fileSize = loaded.size;
  record.fileSha256 = loaded.sha256;
  record.outcome = complete ? FLASH_COMPLETE : stopped ? FLASH_STOPPED : FLASH_CUT_SHORT;
  record.key = key;
  record.text = CatalogOrBuiltinText(key);
  record.payloadKnown = true;
  record.payloadSize = progress.PayloadLength();
  record.bytesSent = progress.BytesSent();
  record.seconds = static_cast<double>(progress.ElapsedMs()) / 1000.0;
  return run.Finish(ExitCodeFor(transfer));
}
