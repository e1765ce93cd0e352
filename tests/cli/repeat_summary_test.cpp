#include "cli/repeat_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/exit_codes.h"
#include "cli/flash_record.h"

namespace {

struct RunEnd {
  const char* outcome;
  int exitCode;
};

// The runs counted in turn, until one ends the bench.
RepeatSummary Tally(const std::vector<RunEnd>& runs, std::size_t* counted = nullptr) {
  RepeatSummary summary;
  std::size_t n = 0;
  for (const RunEnd& run : runs) {
    ++n;
    if (!summary.Count(run.outcome, run.exitCode)) {
      break;
    }
  }
  if (counted != nullptr) {
    *counted = n;
  }
  return summary;
}

TEST(RepeatSummary, TheReceiversOwnFailuresGoOnAndTheRestEndTheBench) {
  struct Case {
    const char* name;
    RunEnd run;
    bool goesOn;
    unsigned flashed, complete, cutShort;
    RepeatEnd end;  // when it does not go on
    int exitCode;   // of the bench, had it ended here
  };
  // clang-format off
  const Case cases[] = {
      {"complete", {FLASH_COMPLETE, EXIT_COMPLETE}, true, 1, 1, 0, RepeatEnd::Stopped, 0},
      {"cut short: unplugged", {FLASH_CUT_SHORT, EXIT_CUT_SHORT}, true, 1, 0, 1, RepeatEnd::Stopped, 8},
      {"no data channel", {FLASH_REFUSED, EXIT_INVALID_PIPE}, true, 1, 0, 1, RepeatEnd::Stopped, 8},
      {"stopped during the transfer", {FLASH_STOPPED, EXIT_CUT_SHORT}, false, 1, 0, 1,
       RepeatEnd::StoppedInTransfer, 8},
      {"file missing", {FLASH_REFUSED, EXIT_CANNOT_OPEN}, false, 0, 0, 0, RepeatEnd::FileRefused, 3},
      {"bad header or checksum", {FLASH_REFUSED, EXIT_FILE_REFUSED}, false, 0, 0, 0,
       RepeatEnd::FileRefused, 4},
      {"library missing", {FLASH_REFUSED, EXIT_LIBRARY_MISSING}, false, 0, 0, 0, RepeatEnd::Failed, 6},
      {"load failed", {FLASH_REFUSED, EXIT_LOAD_OR_START}, false, 0, 0, 0, RepeatEnd::Failed, 9},
      {"internal failure", {FLASH_REFUSED, EXIT_INTERNAL_FAILURE}, false, 0, 0, 0, RepeatEnd::Failed, 1},
      {"an exit code not known here", {FLASH_REFUSED, 10}, false, 0, 0, 0, RepeatEnd::Failed, 10},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RepeatSummary summary;
    EXPECT_EQ(summary.Count(c.run.outcome, c.run.exitCode), c.goesOn);
    EXPECT_EQ(summary.flashed, c.flashed);
    EXPECT_EQ(summary.complete, c.complete);
    EXPECT_EQ(summary.cutShort, c.cutShort);
    EXPECT_EQ(summary.end, c.end);
    EXPECT_EQ(RepeatExitCode(summary), c.exitCode);
  }
}

TEST(RepeatSummary, ACutShortReceiverDoesNotStopTheBenchButDecidesItsExitCode) {
  std::size_t counted = 0;
  RepeatSummary summary = Tally({{FLASH_COMPLETE, 0},
                                 {FLASH_CUT_SHORT, EXIT_CUT_SHORT},
                                 {FLASH_COMPLETE, 0},
                                 {FLASH_REFUSED, EXIT_FILE_REFUSED},
                                 {FLASH_COMPLETE, 0}},
                                &counted);
  EXPECT_EQ(counted, 4u);  // the file's refusal ended it
  EXPECT_EQ(summary.flashed, 3u);
  EXPECT_EQ(summary.complete, 2u);
  EXPECT_EQ(summary.cutShort, 1u);
  EXPECT_EQ(RepeatExitCode(summary), EXIT_FILE_REFUSED);

  // Ended between two receivers: success only if none was cut short.
  summary = Tally({{FLASH_COMPLETE, 0}, {FLASH_CUT_SHORT, EXIT_CUT_SHORT}});
  summary.end = RepeatEnd::Stopped;
  EXPECT_EQ(RepeatExitCode(summary), EXIT_CUT_SHORT);
  summary = Tally({{FLASH_COMPLETE, 0}, {FLASH_COMPLETE, 0}});
  EXPECT_EQ(RepeatExitCode(summary), EXIT_COMPLETE);
  summary = Tally({});
  EXPECT_EQ(RepeatExitCode(summary), EXIT_COMPLETE);  // stopped before the first receiver

  // Ended on request after the receiver being flashed: as between two receivers.
  summary = Tally({{FLASH_COMPLETE, 0}});
  summary.end = RepeatEnd::StoppedAfterReceiver;
  EXPECT_EQ(RepeatExitCode(summary), EXIT_COMPLETE);
  summary = Tally({{FLASH_COMPLETE, 0}, {FLASH_CUT_SHORT, EXIT_CUT_SHORT}});
  summary.end = RepeatEnd::StoppedAfterReceiver;
  EXPECT_EQ(RepeatExitCode(summary), EXIT_CUT_SHORT);

  // The --wait limit: no receiver at all is a missing receiver, else as a stop.
  summary = Tally({});
  summary.end = RepeatEnd::NoReceiver;
  EXPECT_EQ(RepeatExitCode(summary), EXIT_NO_DEVICE);
  summary = Tally({{FLASH_COMPLETE, 0}});
  summary.end = RepeatEnd::NoReceiver;
  EXPECT_EQ(RepeatExitCode(summary), EXIT_COMPLETE);
}

// A receiver flashed whose record the log did not take: counted by its outcome, and the bench
// ends with 11 whatever came before.
TEST(RepeatSummary, ARecordNotWrittenEndsTheBenchWithItsOwnCode) {
  RepeatSummary summary =
      Tally({{FLASH_CUT_SHORT, EXIT_CUT_SHORT}, {FLASH_COMPLETE, EXIT_RECORD_NOT_WRITTEN}});
  summary.EndWithoutRecord();
  EXPECT_EQ(summary.flashed, 2u);
  EXPECT_EQ(summary.complete, 1u);
  EXPECT_EQ(summary.cutShort, 1u);
  EXPECT_EQ(RepeatExitCode(summary), EXIT_RECORD_NOT_WRITTEN);
  EXPECT_NE(RepeatSummaryLine(summary).find(
                "; ended: a receiver's record could not be written (exit code 11)."),
            std::string::npos)
      << RepeatSummaryLine(summary);
  EXPECT_NE(RepeatSummaryJson(summary).find("\"end\":\"not-recorded\",\"exitCode\":11,"),
            std::string::npos)
      << RepeatSummaryJson(summary);
}

TEST(RepeatSummary, TheLineAndTheObjectGiveTheFiguresAndTheEnd) {
  RepeatSummary summary = Tally({{FLASH_COMPLETE, 0},
                                 {FLASH_CUT_SHORT, EXIT_CUT_SHORT},
                                 {FLASH_COMPLETE, 0},
                                 {FLASH_STOPPED, EXIT_CUT_SHORT}});
  summary.elapsedMs = 12440;
  summary.timeMs = 1797663600123;
  EXPECT_EQ(RepeatSummaryLine(summary),
            "summary: 4 receivers flashed, 2 complete (1 updated again after a cut short), 2 cut "
            "short, in 12.4 s; ended on request during a transfer.");
  const std::string json = RepeatSummaryJson(summary);
  EXPECT_EQ(json.rfind("{\"schema\":1,\"record\":\"summary\",\"time\":\"2026-12-19T07:00:00.123Z\","
                       "\"flashed\":4,\"complete\":2,\"cutShort\":2,\"retried\":1,"
                       "\"seconds\":12.440,\"end\":\"stopped-in-transfer\",\"exitCode\":8,"
                       "\"version\":\"",
                       0),
            0u)
      << json;

  struct Case {
    RepeatSummary summary;
    std::string line;
  };
  RepeatSummary one = Tally({{FLASH_COMPLETE, 0}});
  one.elapsedMs = 75000;
  RepeatSummary none = Tally({});
  none.end = RepeatEnd::NoReceiver;
  none.waitLimitMs = 30000;
  RepeatSummary refused = Tally({{FLASH_REFUSED, EXIT_FILE_REFUSED}});
  RepeatSummary failed = Tally({{FLASH_REFUSED, EXIT_LIBRARY_MISSING}});
  RepeatSummary afterReceiver = one;
  afterReceiver.end = RepeatEnd::StoppedAfterReceiver;
  const Case cases[] = {
      {one, "summary: 1 receiver flashed, 1 complete, 0 cut short, in 1:15; ended on request."},
      {afterReceiver,
       "summary: 1 receiver flashed, 1 complete, 0 cut short, in 1:15; ended on request after "
       "the receiver that was being flashed."},
      {none,
       "summary: 0 receivers flashed, 0 complete, 0 cut short, in 0.0 s; ended: no receiver "
       "came within 30.0 s."},
      {refused,
       "summary: 0 receivers flashed, 0 complete, 0 cut short, in 0.0 s; ended: the update file "
       "was refused, as it would be for every receiver (exit code 4)."},
      {failed,
       "summary: 0 receivers flashed, 0 complete, 0 cut short, in 0.0 s; ended by a failure "
       "that every receiver would meet (exit code 6)."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepeatSummaryLine(c.summary), c.line);
  }
  EXPECT_NE(RepeatSummaryJson(none).find("\"end\":\"no-receiver\",\"exitCode\":5,"),
            std::string::npos);
  EXPECT_NE(RepeatSummaryJson(refused).find("\"end\":\"file-refused\",\"exitCode\":4,"),
            std::string::npos);
  EXPECT_NE(RepeatSummaryJson(one).find("\"end\":\"stopped\",\"exitCode\":0,"), std::string::npos);
  EXPECT_NE(
      RepeatSummaryJson(afterReceiver).find("\"end\":\"stopped-after-receiver\",\"exitCode\":0,"),
      std::string::npos);
}

// The receiver right after one cut short (or one that opened no data channel) counts as
// updated again when it is complete; the next instruction follows the last receiver.
TEST(RepeatSummary, ACompleteReceiverAfterACutShortOneCountsAsUpdatedAgain) {
  const RunEnd complete{FLASH_COMPLETE, 0};
  const RunEnd cutShort{FLASH_CUT_SHORT, EXIT_CUT_SHORT};
  const RunEnd noChannel{FLASH_REFUSED, EXIT_INVALID_PIPE};
  struct Case {
    const char* name;
    std::vector<RunEnd> runs;
    unsigned retried;
    bool lastCutShort;
  };
  const Case cases[] = {
      {"complete ones alone", {complete, complete}, 0, false},
      {"cut short, then complete", {cutShort, complete}, 1, false},
      {"no data channel, then complete", {noChannel, complete}, 1, false},
      {"cut short twice, then complete: one receiver at last",
       {cutShort, cutShort, complete},
       1,
       false},
      {"only the one right after", {cutShort, complete, complete}, 1, false},
      {"two of them", {cutShort, complete, noChannel, complete}, 2, false},
      {"cut short last", {complete, cutShort}, 0, true},
      {"complete first: nothing before it", {complete, cutShort, cutShort}, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RepeatSummary summary = Tally(c.runs);
    EXPECT_EQ(summary.retried, c.retried);
    EXPECT_EQ(summary.lastCutShort, c.lastCutShort);
    EXPECT_EQ(summary.flashed, c.runs.size());
    const std::string json = RepeatSummaryJson(summary);
    EXPECT_NE(json.find(",\"retried\":" + std::to_string(c.retried) + ",\"seconds\":"),
              std::string::npos)
        << json;
    EXPECT_EQ(RepeatSummaryLine(summary).find("updated again") != std::string::npos, c.retried > 0)
        << RepeatSummaryLine(summary);
  }
}

}  // namespace
