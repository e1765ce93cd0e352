// flash --repeat: a production bench that flashes one receiver after another.
#include <atomic>
#include <cstdio>
#include <optional>

#include "cli/commands.h"
#include "cli/end_colour.h"
#include "cli/exit_codes.h"
#include "cli/flash_file_checks.h"
#include "cli/flash_report.h"
#include "cli/message_text.h"
#include "cli/presence_wait.h"
#include "cli/receiver_run.h"
#include "cli/repeat_summary.h"
#include "cli/stop_request.h"
#include "cli/update_receiver.h"
#include "device/device_link.h"
#include "platform/console.h"
#include "platform/console_text.h"
#include "text/catalog_keys.h"

namespace {

// The exit code of a refusal of the file itself, which every receiver would meet; none when
// the file may go to the next receiver.
std::optional<int> RefuseFileAtOnce(const FlashOptions& options, FlashReport& report) {
  ReceiverRun run(options, report);
  // A stop here falls between two receivers: nothing to record.
  if (const std::optional<int> refused = CheckFileFirst(run, options, false)) {
    return refused;
  }
  return RefuseFileAsIs(run, options);
}

// The bench: receivers updated one after another until a stop, the --wait limit or a run that
// ends the bench; fills in the counts and the reason of the end.
void RunBench(const FlashOptions& options, FlashReport& report, RepeatSummary& summary) {
  const std::atomic<bool>& stopRequested = FlashStopFlag();
  auto stopped = [&] { return stopRequested.load(std::memory_order_acquire); };
  DeviceLink device;
  std::FILE* const human = HumanLineStream(options.json);
  PresenceLines display(options.quiet, human);
  for (;;) {
    if (const std::optional<int> refused = RefuseFileAtOnce(options, report)) {
      if (!stopped()) {
        summary.EndWithRefusal(*refused);
      }
      return;
    }
    // --wait 0: no wait at all, only the look.
    const std::uint64_t deadline =
        options.waitGiven ? MonotonicMilliseconds() + summary.waitLimitMs : NO_DEADLINE;
    const Presence presence = WaitWhile(device, CheckPresence(device), Presence::Absent, deadline,
                                        stopRequested, display);
    if (stopped()) {
      return;  // between two receivers: nothing to record
    }
    if (presence == Presence::Absent) {
      summary.end = RepeatEnd::NoReceiver;
      return;
    }
    // This receiver's own update run, its clock started now and the file taken as it is now.
    ReceiverRun run(options, report);
    if (const std::optional<int> refused = CheckFileFirst(run, options)) {
      if (!stopped()) {
        summary.EndWithRefusal(*refused);
      }
      return;
    }
    // The run first: it fills in the record that the count reads.
    const int exitCode = UpdateReceiver(run, options, device, presence);
    if (!summary.Count(run.record.outcome, exitCode)) {
      return;
    }
    // A bench whose log misses a receiver's record does not go on unrecorded.
    if (!run.RecordWritten()) {
      summary.EndWithoutRecord();
      return;
    }
    if (FlashStopRequests().BenchEndAsked()) {
      summary.end = RepeatEnd::StoppedAfterReceiver;
      return;
    }
    if (!options.quiet) {
      // One instruction: a receiver cut short may come back, replugged, to be updated again.
      WriteMessage(human, CatalogOrBuiltinText(summary.lastCutShort ? KEY_REPLUG_OR_NEXT
                                                                    : KEY_NEXT_RECEIVER));
    }
    WaitWhile(device, CheckPresence(device), Presence::Present, NO_DEADLINE, stopRequested,
              display);
    if (stopped()) {
      return;
    }
  }
}

}  // namespace

int RunFlashRepeat(const FlashOptions& options) {
  // One log for the whole bench, a line appended and flushed per receiver.
  FlashReport report(ReportSettingsFor(options));
  if (const std::optional<int> refused = RefuseUnopenedLog(report, options)) {
    return *refused;
  }
  // Ctrl+C (caught from the start of main) between two receivers ends the bench; during a
  // transfer it stops that transfer, or on a terminal ends the bench after it.
  FlashStopRequests().SetBench(true);
  const std::uint64_t startedMs = MonotonicMilliseconds();
  RepeatSummary summary;
  summary.waitLimitMs = WaitMilliseconds(options.waitSeconds);
  RunBench(options, report, summary);
  summary.elapsedMs = MonotonicMilliseconds() - startedMs;

  // The bench's end, in the colour a single flash's end takes: green only when every receiver
  // it flashed is complete.
  const int exitCode = RepeatExitCode(summary);
  WriteEndLine(HumanLineStream(options.json), RepeatSummaryLine(summary),
               exitCode == EXIT_COMPLETE ? EndTone::Good : EndTone::Bad);
  if (options.json) {
    WriteRecordLine(stdout, RepeatSummaryJson(summary));
  }
  return exitCode;
}
