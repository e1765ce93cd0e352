#include "cli/console_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "stream_capture.h"

namespace {

// Reports the transfer of `payload` bytes in chunks of 2048, as the worker does.
void Send(ConsoleProgress& progress, std::uint32_t payload, std::uint32_t upTo) {
  for (std::uint32_t sent = 0; sent < upTo;) {
    sent += std::min<std::uint32_t>(2048, upTo - sent);
    progress.OnProgress(ProgressPosition(sent, payload), sent, payload);
  }
}

}  // namespace

TEST(ConsoleProgress, StepsGiveOneLinePerTenPercentAndKeepTheOutcome) {
  StreamCapture out;
  ConsoleProgress progress(ProgressStyle::Steps, out.Stream());
  progress.Reset();
  progress.Begin();
  Send(progress, 1048576, 1048576);
  progress.OnFinished(TransferOutcome::Complete, 1048576, 1048576);
  const std::string text = out.Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 10) << text;
  EXPECT_EQ(text.find("progress  10%  106496 of 1048576 bytes\n"), 0u) << text;
  EXPECT_NE(text.find("progress  40%  419840 of 1048576 bytes\n"), std::string::npos) << text;
  const std::string final = "progress 100%  1048576 of 1048576 bytes\n";
  EXPECT_EQ(text.substr(text.size() - final.size()), final);
  EXPECT_TRUE(progress.Finished());
  EXPECT_EQ(progress.Outcome(), TransferOutcome::Complete);
  EXPECT_EQ(progress.BytesSent(), 1048576u);
  EXPECT_EQ(progress.PayloadLength(), 1048576u);
}

TEST(ConsoleProgress, CutShortKeepsWhereItEndedAndResetForgetsIt) {
  StreamCapture out;
  ConsoleProgress progress(ProgressStyle::Steps, out.Stream());
  progress.Reset();
  progress.Begin();
  Send(progress, 1048576, 300000);
  progress.OnFinished(TransferOutcome::CutShort, 300000, 1048576);
  EXPECT_EQ(progress.Outcome(), TransferOutcome::CutShort);
  EXPECT_EQ(progress.BytesSent(), 300000u);
  const std::string text = out.Text();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  progress.Reset();
  EXPECT_FALSE(progress.Finished());
  EXPECT_EQ(progress.BytesSent(), 0u);
}

TEST(ConsoleProgress, SilentWritesNothing) {
  StreamCapture out;
  ConsoleProgress progress(ProgressStyle::Silent, out.Stream());
  progress.Reset();
  progress.Begin();
  Send(progress, 100000, 100000);
  progress.OnFinished(TransferOutcome::Complete, 100000, 100000);
  EXPECT_EQ(out.Text(), "");
  EXPECT_TRUE(progress.Finished());
}

TEST(ConsoleProgress, BarIsRedrawnSparinglyAndEndsItsLine) {
  StreamCapture out;
  ConsoleProgress progress(ProgressStyle::Bar, out.Stream());
  progress.Reset();
  progress.Begin();
  // 512 reports within far less than 100 ms: the first and the final one are drawn.
  Send(progress, 1048576, 1048576);
  progress.OnFinished(TransferOutcome::Complete, 1048576, 1048576);
  const std::string text = out.Text();
  EXPECT_LE(std::count(text.begin(), text.end(), '\r'), 4) << text;
  EXPECT_GE(std::count(text.begin(), text.end(), '\r'), 2) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
  EXPECT_EQ(text.back(), '\n');
  const std::string lastDraw = text.substr(text.rfind('\r') + 1);
  EXPECT_NE(lastDraw.find("100%  1048576 / 1048576 bytes"), std::string::npos) << lastDraw;
}

TEST(ConsoleProgress, BarShowsWhereACutShortTransferStopped) {
  StreamCapture out;
  ConsoleProgress progress(ProgressStyle::Bar, out.Stream());
  progress.Reset();
  progress.Begin();
  Send(progress, 1048576, 8192);
  progress.OnFinished(TransferOutcome::CutShort, 8192, 1048576);
  const std::string text = out.Text();
  const std::string lastDraw = text.substr(text.rfind('\r') + 1);
  EXPECT_NE(lastDraw.find("  0%  8192 / 1048576 bytes"), std::string::npos) << lastDraw;
  EXPECT_EQ(text.back(), '\n');
}

TEST(ConsoleProgress, BarWithNothingSentLeavesNoEmptyLine) {
  StreamCapture out;
  ConsoleProgress progress(ProgressStyle::Bar, out.Stream());
  progress.Reset();
  progress.Begin();
  progress.OnFinished(TransferOutcome::CutShort, 0, 1048576);
  EXPECT_EQ(out.Text(), "");
}
