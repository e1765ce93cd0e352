// With --json standard output carries the records alone: the lines meant for a person, the
// progress among them, go to standard error, and the progress is drawn as that stream wants.
#include <gtest/gtest.h>

#include <cstdio>

#include "cli/console_progress.h"
#include "cli/flash_report.h"
#include "stream_capture.h"

#ifndef _WIN32
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#endif

TEST(OutputRouting, HumanLinesLeaveStandardOutputToTheRecords) {
  EXPECT_EQ(HumanLineStream(false), stdout);
  EXPECT_EQ(HumanLineStream(true), stderr);
}

TEST(OutputRouting, TheProgressStyleFollowsTheStreamItIsDrawnOn) {
  StreamCapture file;
  EXPECT_EQ(ChooseProgressStyle(false, file.Stream()), ProgressStyle::Steps);
  EXPECT_EQ(ChooseProgressStyle(true, file.Stream()), ProgressStyle::Silent);
#ifndef _WIN32
  // A terminal on standard error while standard output (the test's) is none: a bar there.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::FILE* terminal = std::fopen(ptsname(master), "w");
  ASSERT_NE(terminal, nullptr);
  if (!isatty(STDOUT_FILENO)) {
    EXPECT_EQ(ChooseProgressStyle(false, stdout), ProgressStyle::Steps);
  }
  EXPECT_EQ(ChooseProgressStyle(false, terminal), ProgressStyle::Bar);
  EXPECT_EQ(ChooseProgressStyle(true, terminal), ProgressStyle::Silent);
  std::fclose(terminal);
  close(master);
#endif
}
