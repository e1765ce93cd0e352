#include "cli/console_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "stream_capture.h"

namespace {

constexpr std::uint32_t PAYLOAD = 1048576;

// Reports the transfer of `payload` bytes in chunks of 2048, as the worker does.
void Send(ConsoleProgress& progress, std::uint32_t payload, std::uint32_t upTo) {
  for (std::uint32_t sent = 0; sent < upTo;) {
    sent += std::min<std::uint32_t>(2048, upTo - sent);
    progress.OnProgress(ProgressPosition(sent, payload), sent, payload);
  }
}

long Count(const std::string& text, char c) {
  return static_cast<long>(std::count(text.begin(), text.end(), c));
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct ProgressCase {
  const char* name;
  ProgressStyle style;
  std::uint32_t sent;  // of PAYLOAD, in 2048-byte reports, before the end
  TransferOutcome outcome;
  long lines;                   // '\n' in the output
  long minRedraws, maxRedraws;  // '\r' in the output
  std::string starts;           // what the output begins with
  std::vector<std::string> has;
  std::string ends;      // what the output ends with
  std::string lastDraw;  // found in what follows the last '\r'
};

TEST(ConsoleProgress, EachStyleShowsTheTransferAndKeepsHowItEnded) {
  // clang-format off
  const ProgressCase cases[] = {
      {"steps: one line per ten percent", ProgressStyle::Steps, PAYLOAD, TransferOutcome::Complete,
       10, 0, 0,
       "progress  10%  106496 of 1048576 bytes\n",
       {"progress  40%  419840 of 1048576 bytes\n"},
       "progress 100%  1048576 of 1048576 bytes\n", ""},
      {"steps: cut short", ProgressStyle::Steps, 300000, TransferOutcome::CutShort,
       2, 0, 0, "", {}, "", ""},
      {"silent", ProgressStyle::Silent, PAYLOAD, TransferOutcome::Complete,
       0, 0, 0, "", {}, "", ""},
      // 512 reports within far less than 100 ms: the first and the final one are drawn.
      {"bar: redrawn sparingly, its line ended", ProgressStyle::Bar, PAYLOAD,
       TransferOutcome::Complete, 1, 2, 4, "", {}, "\n", "100%  1048576 / 1048576 bytes"},
      // The last drawing tells what was sent in how long, in place of the rate and time left.
      {"bar: ends with the size and the time taken", ProgressStyle::Bar, PAYLOAD,
       TransferOutcome::Complete, 1, 2, 4, "", {}, "\n", "bytes  1.0 MiB in "},
      {"bar: shows where a cut-short transfer stopped", ProgressStyle::Bar, 8192,
       TransferOutcome::CutShort, 1, 1, 4, "", {}, "\n", "  0%  8192 / 1048576 bytes  8.0 KiB in "},
      {"bar: nothing sent, no empty line", ProgressStyle::Bar, 0, TransferOutcome::CutShort,
       0, 0, 0, "", {}, "", ""},
  };
  // clang-format on
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.name);
    StreamCapture out;
    ConsoleProgress progress(c.style, out.Stream());
    progress.Reset();
    progress.Begin();
    Send(progress, PAYLOAD, c.sent);
    progress.OnFinished(c.outcome, c.sent, PAYLOAD);

    const std::string text = out.Text();
    if (c.lines == 0 && c.maxRedraws == 0) {
      EXPECT_EQ(text, "");  // no line and no redraw: nothing at all
    }
    EXPECT_EQ(Count(text, '\n'), c.lines) << text;
    EXPECT_GE(Count(text, '\r'), c.minRedraws) << text;
    EXPECT_LE(Count(text, '\r'), c.maxRedraws) << text;
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text;
    for (const std::string& part : c.has) {
      EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
    }
    EXPECT_TRUE(EndsWith(text, c.ends)) << text;
    const std::string lastDraw = text.substr(text.rfind('\r') + 1);
    EXPECT_NE(lastDraw.find(c.lastDraw), std::string::npos) << lastDraw;
    if (c.style == ProgressStyle::Bar && c.sent > 0) {
      EXPECT_EQ(lastDraw.find(" left"), std::string::npos) << lastDraw;
    }

    EXPECT_TRUE(progress.Finished());
    EXPECT_EQ(progress.Outcome(), c.outcome);
    EXPECT_EQ(progress.BytesSent(), c.sent);
    EXPECT_EQ(progress.PayloadLength(), PAYLOAD);
    progress.Reset();
    EXPECT_FALSE(progress.Finished());
    EXPECT_EQ(progress.BytesSent(), 0u);
  }
}

}  // namespace
