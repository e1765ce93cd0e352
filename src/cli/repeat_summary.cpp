#include "cli/repeat_summary.h"

#include <cstring>
#include <utility>

#include "cli/exit_codes.h"
#include "cli/flash_record.h"
#include "cli/json_text.h"
#include "cli/progress_format.h"
#include "cli/record_fields.h"

namespace {

bool Is(const char* outcome, const char* wanted) {
  return outcome != nullptr && std::strcmp(outcome, wanted) == 0;
}

const char* EndName(RepeatEnd end) {
  switch (end) {
    case RepeatEnd::Stopped:
      return "stopped";
    case RepeatEnd::StoppedInTransfer:
      return "stopped-in-transfer";
    case RepeatEnd::StoppedAfterReceiver:
      return "stopped-after-receiver";
    case RepeatEnd::NoReceiver:
      return "no-receiver";
    case RepeatEnd::FileRefused:
      return "file-refused";
    case RepeatEnd::NotRecorded:
      return "not-recorded";
    case RepeatEnd::Failed:
      break;
  }
  return "failed";
}

std::string EndText(const RepeatSummary& summary) {
  switch (summary.end) {
    case RepeatEnd::Stopped:
      return "ended on request.";
    case RepeatEnd::StoppedInTransfer:
      return "ended on request during a transfer.";
    case RepeatEnd::StoppedAfterReceiver:
      return "ended on request after the receiver that was being flashed.";
    case RepeatEnd::NoReceiver:
      return "ended: no receiver came within " + FormatDuration(summary.waitLimitMs) + ".";
    case RepeatEnd::FileRefused:
      return "ended: the update file was refused, as it would be for every receiver (exit code " +
             std::to_string(summary.endCode) + ").";
    case RepeatEnd::NotRecorded:
      return "ended: a receiver's record could not be written (exit code " +
             std::to_string(summary.endCode) + ").";
    case RepeatEnd::Failed:
      break;
  }
  return "ended by a failure that every receiver would meet (exit code " +
         std::to_string(summary.endCode) + ").";
}

std::string Counted(unsigned count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

bool RepeatSummary::Count(const char* outcome, int exitCode) {
  const bool afterCutShort = std::exchange(lastCutShort, false);
  if (Is(outcome, FLASH_COMPLETE)) {
    ++flashed;
    ++complete;
    retried += afterCutShort ? 1 : 0;
    return true;
  }
  // A receiver that went away, or never opened its data channel, is that receiver's failure.
  if (Is(outcome, FLASH_CUT_SHORT) ||
      (Is(outcome, FLASH_REFUSED) && exitCode == EXIT_INVALID_PIPE)) {
    ++flashed;
    ++cutShort;
    lastCutShort = true;
    return true;
  }
  if (Is(outcome, FLASH_STOPPED)) {
    ++flashed;
    ++cutShort;
    end = RepeatEnd::StoppedInTransfer;
    endCode = exitCode;
    return false;
  }
  EndWithRefusal(exitCode);
  return false;
}

void RepeatSummary::EndWithoutRecord() {
  end = RepeatEnd::NotRecorded;
  endCode = EXIT_RECORD_NOT_WRITTEN;
}

void RepeatSummary::EndWithRefusal(int exitCode) {
  end = exitCode == EXIT_CANNOT_OPEN || exitCode == EXIT_FILE_REFUSED ? RepeatEnd::FileRefused
                                                                      : RepeatEnd::Failed;
  endCode = exitCode;
}

int RepeatExitCode(const RepeatSummary& summary) {
  switch (summary.end) {
    case RepeatEnd::FileRefused:
    case RepeatEnd::Failed:
    case RepeatEnd::NotRecorded:
      return summary.endCode;
    case RepeatEnd::StoppedInTransfer:
      return EXIT_CUT_SHORT;
    case RepeatEnd::NoReceiver:
      if (summary.flashed == 0) {
        return EXIT_NO_DEVICE;
      }
      break;
    case RepeatEnd::Stopped:
    case RepeatEnd::StoppedAfterReceiver:
      break;
  }
  return summary.cutShort > 0 ? EXIT_CUT_SHORT : EXIT_COMPLETE;
}

std::string RepeatSummaryLine(const RepeatSummary& summary) {
  return "summary: " + Counted(summary.flashed, "receiver", "receivers") + " flashed, " +
         std::to_string(summary.complete) + " complete" +
         (summary.retried > 0
              ? " (" + std::to_string(summary.retried) + " updated again after a cut short)"
              : std::string()) +
         ", " + std::to_string(summary.cutShort) + " cut short, in " +
         FormatDuration(summary.elapsedMs) + "; " + EndText(summary);
}

std::string RepeatSummaryJson(const RepeatSummary& summary) {
  JsonObject json;
  BeginRecord(json, RECORD_SUMMARY, summary.timeMs);
  json.Field("flashed", static_cast<std::uint64_t>(summary.flashed));
  json.Field("complete", static_cast<std::uint64_t>(summary.complete));
  json.Field("cutShort", static_cast<std::uint64_t>(summary.cutShort));
  json.Field("retried", static_cast<std::uint64_t>(summary.retried));
  json.Field("seconds", static_cast<double>(summary.elapsedMs) / 1000.0, 3);
  json.Field("end", EndName(summary.end));
  json.Field("exitCode", static_cast<std::int64_t>(RepeatExitCode(summary)));
  return EndRecord(json);
}
