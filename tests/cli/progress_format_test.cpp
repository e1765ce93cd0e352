#include "cli/progress_format.h"

#include <gtest/gtest.h>

#include "cli/message_text.h"
#include "text/builtin_texts.h"

#include <string>

TEST(FormatRate, PicksTheUnitAndNeedsElapsedTime) {
  struct Case {
    std::uint32_t bytes;
    std::uint64_t elapsedMs;
    const char* expected;
  };
  const Case cases[] = {
      {1000, 0, "-- B/s"},
      {0, 1000, "0 B/s"},
      {1023, 1000, "1023 B/s"},
      {1024, 1000, "1.0 KiB/s"},
      {1536, 500, "3.0 KiB/s"},
      {1048576, 1000, "1.0 MiB/s"},
      {4294967295u, 1, "4096000.0 MiB/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatRate(c.bytes, c.elapsedMs), c.expected) << c.bytes << " in " << c.elapsedMs;
  }
}

TEST(FormatTimeLeft, RoundsUpAndSwitchesToHours) {
  struct Case {
    std::uint32_t sent;
    std::uint32_t total;
    std::uint64_t elapsedMs;
    const char* expected;
  };
  const Case cases[] = {
      {0, 100, 1000, "--:--"},                  // nothing sent yet: no rate
      {50, 100, 0, "--:--"},                    // no time passed
      {100, 100, 5000, "0:00"},                 // done
      {99, 100, 1000, "0:01"},                  // a sliver left is a second, not zero
      {50, 100, 30000, "0:30"},                 //
      {1, 100, 1000, "1:39"},                   // 99 s
      {1, 3601, 1000, "1:00:00"},               // an hour
      {1, 4294967295u, 1000, "1193046:28:14"},  // the largest payload: no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatTimeLeft(c.sent, c.total, c.elapsedMs), c.expected)
        << c.sent << "/" << c.total << " in " << c.elapsedMs;
  }
}

TEST(FormatBarLine, FillsExactlyOneWidthLessThanTheTerminal) {
  ProgressSample sample{40, 419840, 1048576, 2000};
  for (int columns : {20, 40, 60, 80, 120, 300}) {
    EXPECT_EQ(FormatBarLine(sample, columns).size(), static_cast<std::size_t>(columns - 1))
        << columns;
  }
  EXPECT_EQ(FormatBarLine(sample, 1), "");
  EXPECT_EQ(FormatBarLine(sample, 0), "");
}

TEST(FormatBarLine, ShowsBarPercentCountsRateAndTimeLeft) {
  const std::string line = FormatBarLine(ProgressSample{40, 419840, 1048576, 2000}, 120);
  EXPECT_EQ(line.rfind("[################........................]  40%  419840 / 1048576 bytes"
                       "  205.0 KiB/s  0:03 left",
                       0),
            0u)
      << line;
  EXPECT_EQ(line.find_last_not_of(' ') + 1, line.find(" left") + 5);
}

TEST(FormatBarLine, BarEndsFullAndEmptyAndDropsOutWhenNarrow) {
  EXPECT_EQ(FormatBarLine(ProgressSample{0, 0, 100, 0}, 120).substr(0, 42),
            "[" + std::string(40, '.') + "]");
  EXPECT_EQ(FormatBarLine(ProgressSample{100, 100, 100, 10}, 120).substr(0, 42),
            "[" + std::string(40, '#') + "]");
  // Too narrow for a bar of ten: the counts alone, cut to the width.
  const std::string narrow = FormatBarLine(ProgressSample{40, 419840, 1048576, 2000}, 40);
  EXPECT_EQ(narrow.find('['), std::string::npos);
  EXPECT_EQ(narrow.rfind("  40%  419840 / 1048576 bytes", 0), 0u) << narrow;
}

TEST(FormatDuration, TenthsOfASecondUnderAMinuteThenAClock) {
  struct Case {
    std::uint64_t ms;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0.0 s"},       {49, "0.0 s"},        {8449, "8.4 s"},        {8450, "8.5 s"},
      {59949, "59.9 s"},  {59950, "1:00"},      {61499, "1:01"},        {61500, "1:02"},
      {3599499, "59:59"}, {3599500, "1:00:00"}, {90061000, "25:01:01"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatDuration(c.ms), c.expected) << c.ms;
  }
}

TEST(FormatSize, PicksTheUnit) {
  EXPECT_EQ(FormatSize(0), "0 B");
  EXPECT_EQ(FormatSize(1023), "1023 B");
  EXPECT_EQ(FormatSize(1024), "1.0 KiB");
  EXPECT_EQ(FormatSize(1258291), "1.2 MiB");
}

TEST(FormatFinishedBarLine, TellsTheSizeSentAndTheTimeTakenInOneWidth) {
  ProgressSample done;
  done.position = 100;
  done.bytesSent = 1258291;
  done.payloadLength = 1258291;
  done.elapsedMs = 8400;
  const std::string line = FormatFinishedBarLine(done, 100);
  EXPECT_EQ(line.size(), 99u);
  EXPECT_EQ(line.rfind("[########################################] 100%  1258291 / 1258291 "
                       "bytes  1.2 MiB in 8.4 s",
                       0),
            0u)
      << line;
  EXPECT_EQ(line.find("left"), std::string::npos);

  ProgressSample cut = done;
  cut.position = 40;
  cut.bytesSent = 419840;
  cut.elapsedMs = 125000;
  EXPECT_NE(FormatFinishedBarLine(cut, 100).find(" 40%  419840 / 1258291 bytes  410.0 KiB in 2:05"),
            std::string::npos);
  // Narrow: the bar gives way first, as it does while the transfer runs.
  const std::string narrow = FormatFinishedBarLine(done, 50);
  EXPECT_EQ(narrow.size(), 49u);
  EXPECT_EQ(narrow.rfind(" 100%  1258291 / 1258291 bytes  1.2 MiB in 8.4 s", 0), 0u) << narrow;
}

TEST(FormatStepLine, IsThePlainLogLine) {
  EXPECT_EQ(FormatStepLine(ProgressSample{40, 419840, 1048576, 0}),
            "progress  40%  419840 of 1048576 bytes");
  EXPECT_EQ(FormatStepLine(ProgressSample{100, 4, 4, 0}), "progress 100%  4 of 4 bytes");
  EXPECT_EQ(FormatStepLine(ProgressSample{100, 4294967295u, 4294967295u, 0}),
            "progress 100%  4294967295 of 4294967295 bytes");
}

TEST(RedrawThrottle, AtMostTenTimesASecondButAlwaysFirstAndFinal) {
  RedrawThrottle throttle;
  EXPECT_EQ(throttle.NextDueMs(), 0u);  // the first at once
  EXPECT_TRUE(throttle.Due(1000, false));
  EXPECT_EQ(throttle.NextDueMs(), 1100u);
  EXPECT_FALSE(throttle.Due(1050, false));
  EXPECT_FALSE(throttle.Due(1099, false));
  EXPECT_TRUE(throttle.Due(1100, false));
  EXPECT_TRUE(throttle.Due(1101, true));
  EXPECT_EQ(throttle.NextDueMs(), 1201u);
  EXPECT_FALSE(throttle.Due(1150, false));
  throttle.Reset();
  EXPECT_EQ(throttle.NextDueMs(), 0u);
  EXPECT_TRUE(throttle.Due(1150, false));
}

TEST(StallWatch, TellsOncePerStallAndAgainAfterProgressStopsAnew) {
  // (reports so far, when the last was made, the time in ms it is looked at, whether the
  // notice is due, when it is next due); the transfer began at 1000 with a notice after 10 s.
  constexpr std::uint64_t NEVER = StallWatch::NEVER;
  struct Step {
    std::uint32_t reports;
    std::uint64_t reportedMs;
    std::uint64_t nowMs;
    bool due;
    std::uint64_t dueAtMs;
  };
  const Step steps[] = {
      {0, 0, 10999, false, 11000},  // nothing taken yet, not quite 10 s
      {0, 0, 11000, true, NEVER},   // the first write stalls: 10 s without a report
      {0, 0, 12000, false, NEVER},  // the same stall: said once, not every second
      {0, 0, 60000, false, NEVER},
      {1, 60001, 60001, false, 70001},  // progress: the clock starts again
      {5, 65000, 65000, false, 75000},
      {5, 65000, 74999, false, 75000},
      {5, 65000, 75000, true, NEVER},  // stalled again, 10 s after its last report
      {5, 65000, 99000, false, NEVER},
      {6, 99001, 99001, false, 109001},
      {7, 109000, 109000, false, 119000},  // steady progress, however slow, is no stall
      {8, 118999, 118999, false, 128999},
      // Reports seen long after they were made: the stall counts from the last one made.
      {9, 120000, 129000, false, 130000},
      {9, 120000, 130000, true, NEVER},
      {10, 131000, 145000, true, NEVER},  // one report, then 14 s of nothing
  };
  StallWatch watch;
  watch.Start(1000, 10000);
  for (const Step& step : steps) {
    SCOPED_TRACE(testing::Message() << step.reports << " reports at " << step.nowMs << " ms");
    EXPECT_EQ(watch.Due(step.reports, step.reportedMs, step.nowMs), step.due);
    EXPECT_EQ(watch.DueAtMs(), step.dueAtMs);
  }
  // Started anew for the next transfer: its own clock and count.
  watch.Start(200000, 500);
  EXPECT_EQ(watch.DueAtMs(), 200500u);
  EXPECT_FALSE(watch.Due(0, 0, 200499));
  EXPECT_TRUE(watch.Due(0, 0, 200500));
}

TEST(StepTracker, OneLinePerTenPercentStepReached) {
  StepTracker steps;
  std::string shown;
  for (int position : {0, 5, 9, 10, 11, 19, 20, 45, 46, 99, 100, 100}) {
    if (steps.Due(position)) {
      shown += std::to_string(position) + " ";
    }
  }
  // A jump over several steps gives one line.
  EXPECT_EQ(shown, "10 20 45 99 100 ");
  steps.Reset();
  EXPECT_TRUE(steps.Due(100));
}

// The end, its counts, time and rate, then the catalog's text once: with the built-in English
// words, nothing is said twice.
TEST(FormatFinalLine, SaysHowTheTransferEndedWithItsCountsThenTheTextOnce) {
  const auto console = [](const char* key) { return std::string(BuiltinText("console", key)); };
  const struct {
    const char* countsKey;
    std::uint32_t sent, total;
    std::uint64_t ms;
    const char* keyed;
    const char* expected;
  } cases[] = {
      {"1101", 8388608, 8388608, 8000, "[1030] Update complete: the whole image was sent.",
       "complete: 8388608 bytes in 8.0 s (1.0 MiB/s). [1030] Update complete: the whole image "
       "was sent."},
      {"1102", 1099776, 8388608, 2000, "[1032] Cut.",
       "cut short: 1099776 of 8388608 bytes in 2.0 s (537.0 KiB/s). [1032] Cut."},
      // A stop on request has its own words, and its own text after the key.
      {"1103", 0, 4, 0, "[1104] Replug.",
       "stopped on request: 0 of 4 bytes in 0.0 s (-- B/s). [1104] Replug."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFinalLine(console(c.countsKey), c.sent, c.total, c.ms, c.keyed), c.expected);
  }
  // A translation puts the values where its words want them, or leaves one out.
  EXPECT_EQ(FormatFinalLine("\u4e2d\u65ad: {total} \u4e2d {sent} ({time})", 5, 9, 61000, "[1032]"),
            "\u4e2d\u65ad: 9 \u4e2d 5 (1:01) [1032]");
  EXPECT_EQ(FormatFinalLine("", 5, 9, 100, "[1030] Done."), "[1030] Done.");
}

TEST(FillIn, ReplacesEachNamedValueAndLeavesOtherBraces) {
  EXPECT_EQ(FillIn("{a}+{a}={b} {c} {", {{"a", "1"}, {"b", "{a}"}}), "1+1={a} {c} {");
  EXPECT_EQ(FillIn("none", {{"a", "1"}}), "none");
}
