#include "cli/update_receiver.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "cli/console_front_end.h"
#include "cli/console_progress.h"
#include "cli/end_colour.h"
#include "cli/exit_codes.h"
#include "cli/flash_file_checks.h"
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

namespace {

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

// The end of a command that did not start the transfer, told as it has not been yet.
int EndWithoutTransfer(ReceiverRun& run, const FlashOptions& options, UpdateOutcome outcome,
                       const UpdateCommand& command, const ConsoleFrontEnd& frontEnd) {
  const UpdateOutcomeRow& row = UpdateOutcomeRowFor(outcome);
  if (outcome == UpdateOutcome::LoadFailed &&
      command.LastFileError().failure != FileFailure::None) {
    const std::string text =
        LoadFailureText(options.path, command.LastFileError()) + "; nothing was sent.";
    return run.Refuse(Refusal{row.key, text, text, row.exitCode});
  }
  if (row.failureText != nullptr) {
    std::string text = row.failureText;
    if (row.exitCode == EXIT_INTERNAL_FAILURE) {
      text += REPORT_INTERNAL_FAILURE;
    }
    return run.Refuse(Refusal{row.key, text, text, row.exitCode});
  }
  // The front-end has shown the command's message.
  return run.RecordRefusal(row.exitCode, row.key, frontEnd.LastMessageText());
}

}  // namespace

int UpdateReceiver(ReceiverRun& run, const FlashOptions& options, DeviceAccess& device,
                   Presence presence) {
  if (presence == Presence::LibraryMissing) {
    const UpdateOutcomeRow& row = UpdateOutcomeRowFor(UpdateOutcome::LibraryMissing);
    return run.Refuse(
        Refusal{row.key, KeyedText(row.key), CatalogOrBuiltinText(row.key), row.exitCode});
  }

  std::atomic<bool>& stopRequested = FlashStopFlag();
  // A stop that came before (in the first moments of the program, say) ends the run here.
  if (stopRequested.load(std::memory_order_acquire)) {
    return run.StopBeforeTransfer("before the transfer began");
  }
  // The digest's library is loaded before anything is opened on the receiver: one that fails
  // does so with the receiver untouched, and one that cannot be used is named.
  if (WantsRecord(options) || !options.request.expectedSha256.empty()) {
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
  UpdateRequest request = options.request;
  request.digest = WantsRecord(options);
  UpdateCommand command(frontEnd, UpdateServices{files, GeneralHeap(), device, guards},
                        TheTransferJob(), request);
  progress.StartDrawing();
  const UpdateOutcome outcome = command.Run();
  run.record.lock = UpdateLockScopeName(guards.LockScope());
  if (outcome != UpdateOutcome::Started) {
    progress.Drain();
    return EndWithoutTransfer(run, options, outcome, command, frontEnd);
  }

  frontEnd.JoinWorker();
  if (!progress.Finished()) {
    const std::string failure =
        std::string("internal failure: the transfer ended without a result") +
        REPORT_INTERNAL_FAILURE;
    return run.Refuse(Refusal{nullptr, failure, failure, EXIT_INTERNAL_FAILURE});
  }
  const TransferEndRow& end =
      TransferEndFor(progress.Outcome(), stopRequested.load(std::memory_order_acquire));
  const TransferCounts counts{progress.BytesSent(), progress.PayloadLength(), progress.ElapsedMs()};
  WriteEndLine(human,
               FormatFinalLine(CatalogOrBuiltinText(end.countsKey), counts.bytesSent,
                               counts.payloadLength, counts.elapsedMs, KeyedText(end.key)),
               end.tone);
  return RecordTransferEnd(run, end, command.Loaded(), counts);
}

int RecordTransferEnd(ReceiverRun& run, const TransferEndRow& end, const LoadedFile& loaded,
                      const TransferCounts& counts) {
  FlashRecord& record = run.record;
  // The file as it was sent, never as an earlier look saw it.
  record.fileKnown = loaded.known;
  record.fileSize = loaded.size;
  record.fileSha256 = loaded.sha256;
  record.outcome = end.recordOutcome;
  record.key = end.key;
  record.text = CatalogOrBuiltinText(end.key);
  record.payloadKnown = true;
  record.payloadSize = counts.payloadLength;
  record.bytesSent = counts.bytesSent;
  record.seconds = static_cast<double>(counts.elapsedMs) / 1000.0;
  return run.Finish(end.exitCode);
}
