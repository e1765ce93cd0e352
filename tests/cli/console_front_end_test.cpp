#include "cli/console_front_end.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "stream_capture.h"
#include "support/counting_heap.h"
#include "support/loaded_job.h"
#include "support/update_file_builder.h"
#include "update/transfer_test_pipe.h"
#include "update/update_constants.h"

namespace {

std::string FixedText(const char* key) {
  return std::string("TEXT-") + key;
}

struct FrontEndFixture : ::testing::Test {
  ConsoleFrontEnd Make(const std::string& path, bool connected, bool quiet) {
    ConsoleFrontEndSettings settings;
    settings.filePath = path;
    settings.deviceConnected = connected;
    settings.quiet = quiet;
    settings.out = out.Stream();
    settings.err = err.Stream();
    settings.lookup = FixedText;
    return ConsoleFrontEnd(settings, progress, stop);
  }

  StreamCapture out;
  StreamCapture err;
  ConsoleProgress progress{ProgressStyle::Silent, stdout};
  std::atomic<bool> stop{false};
};

}  // namespace

TEST_F(FrontEndFixture, ChoosesTheFileFromTheCommandLineAndAnswersPresence) {
  ConsoleFrontEnd frontEnd = Make("/some/file.osv", true, false);
  std::string path;
  EXPECT_TRUE(frontEnd.ChooseUpdateFile(&path));
  EXPECT_EQ(path, "/some/file.osv");
  EXPECT_EQ(frontEnd.LastPresence(), std::optional<Presence>(Presence::Present));

  ConsoleFrontEnd none = Make("", false, false);
  EXPECT_FALSE(none.ChooseUpdateFile(&path));
  EXPECT_EQ(none.LastPresence(), std::optional<Presence>(Presence::Absent));
}

// A refusal is the last line: the note comes only before a transfer that starts, once.
TEST_F(FrontEndFixture, TheNoteComesOnlyBeforeATransferThatStarts) {
  ConsoleFrontEnd refused = Make("f.osv", false, false);
  refused.SetNoteLine(nullptr);
  refused.SetResultLine(nullptr);
  refused.SetNoteLine("1027");
  refused.ShowMessage("1021");
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(err.Text(), "osvane-cli: [1021] TEXT-1021\n");

  UpdateFileRecipe recipe;
  recipe.totalSize = 1024 + 4096;
  const auto file = BuildUpdateFile(recipe);
  CountingHeap heap;
  ConsoleFrontEnd started = Make("f.osv", true, false);
  for (int run = 0; run < 2; ++run) {
    TestPipe pipe;
    ASSERT_TRUE(pipe.Create(TestPipeKind::Socket));
    TransferJob job;
    LoadJob(job, heap, file, pipe.writeEnd);
    pipe.writeEnd = INVALID_PLATFORM_HANDLE;  // the worker closes it
    started.SetNoteLine(nullptr);
    started.SetNoteLine("1027");
    ASSERT_TRUE(started.StartWorker(job));
    pipe.ReadToEnd(5000);
    started.JoinWorker();
  }
  // The label before the note is the catalog's too.
  EXPECT_EQ(out.Text(), "TEXT-1100 [1027] TEXT-1027\n");
}

TEST_F(FrontEndFixture, QuietHidesTheNoteButNotTheRefusal) {
  ConsoleFrontEnd frontEnd = Make("f.osv", true, true);
  frontEnd.SetNoteLine("1026");
  frontEnd.ShowMessage("1022");
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(err.Text(), "osvane-cli: [1022] TEXT-1022\n");
}

// After a --wait that no receiver came in, 1021 says so in the catalog's words, the wait filled
// in; every other refusal keeps its own text.
TEST_F(FrontEndFixture, NoReceiverAfterAWaitSaysHowLongItWaited) {
  ConsoleFrontEndSettings settings;
  settings.err = err.Stream();
  settings.waitedSeconds = 2.5;
  settings.lookup = [](const char* key) {
    return std::strcmp(key, "1105") == 0 ? std::string("none within {seconds} s") : FixedText(key);
  };
  ConsoleFrontEnd frontEnd(settings, progress, stop);
  frontEnd.ShowMessage("1021");
  frontEnd.ShowMessage("1031");
  EXPECT_EQ(err.Text(), "osvane-cli: [1021] none within 2.5 s\nosvane-cli: [1031] TEXT-1031\n");
  EXPECT_EQ(frontEnd.LastMessageText(), "TEXT-1031");
}

TEST_F(FrontEndFixture, RefusalWithoutTextStillShowsItsKey) {
  ConsoleFrontEndSettings settings;
  settings.err = err.Stream();
  settings.lookup = [](const char*) { return std::string(); };
  ConsoleFrontEnd silentCatalog(settings, progress, stop);
  silentCatalog.ShowMessage("1021");
  silentCatalog.ShowMessage(nullptr);
  EXPECT_EQ(err.Text(), "osvane-cli: [1021]\n");
}

TEST_F(FrontEndFixture, AFileRefusalNamesTheFileAndTheSystemsReason) {
  ConsoleFrontEnd frontEnd = Make("/some/update.osv", true, true);
  const struct {
    FileError cause;
    const char* reason;
  } rows[] = {
      {{FileFailure::NotFound, 2}, "no such file"},
      {{FileFailure::IsDirectory, 0}, "a directory, not a file"},
      {{FileFailure::AccessDenied, 13}, "no permission to read it"},
      {{FileFailure::InUse, 32}, "in use by another program"},
      {{FileFailure::NotRegularFile, 0}, "not a regular file (a pipe, a device or a socket)"},
      {{FileFailure::Changed, 0}, "the file changed while it was read"},
      {{FileFailure::Other, 40}, "system error 40"},
  };
  std::string expected;
  for (const auto& row : rows) {
    frontEnd.ShowFileMessage("1020", row.cause);
    expected +=
        std::string("osvane-cli: [1020] TEXT-1020 (/some/update.osv: ") + row.reason + ")\n";
  }
  EXPECT_EQ(err.Text(), expected);
}

// Ctrl+C while the receiver has stopped reading: the write that waits for it ends, and the
// worker with it, within half a second, as cut short.
TEST_F(FrontEndFixture, StopEndsAWorkerBlockedOnAStalledReceiverWithinHalfASecond) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Create(TestPipeKind::Socket));
  UpdateFileRecipe recipe;
  recipe.totalSize = 1024 + 8 * 1024 * 1024;
  const auto file = BuildUpdateFile(recipe);
  CountingHeap heap;
  TransferJob job;
  LoadJob(job, heap, file, pipe.writeEnd);
  pipe.writeEnd = INVALID_PLATFORM_HANDLE;  // the worker closes it

  ConsoleFrontEndSettings settings;
  settings.out = out.Stream();
  ConsoleFrontEnd frontEnd(settings, progress, stop);
  ASSERT_TRUE(frontEnd.StartWorker(job));
  // The receiver takes the command block and a little more, then stops reading.
  ASSERT_TRUE(pipe.ReadUntil(30000, 5000));

  const auto start = std::chrono::steady_clock::now();
  stop = true;
  frontEnd.JoinWorker();
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500);
  ASSERT_TRUE(progress.Finished());
  EXPECT_EQ(progress.Outcome(), TransferOutcome::CutShort);
  EXPECT_LT(progress.BytesSent(), progress.PayloadLength());
  EXPECT_EQ(heap.Outstanding(), 0u);
  EXPECT_FALSE(job.ownedByWorker.load());
  // What the receiver has is the start of the stream, never more than was written.
  pipe.ReadToEnd(1000);
  EXPECT_GE(pipe.received.size(), COMMAND_BLOCK_SIZE + progress.BytesSent());
  std::vector<std::uint8_t> expected(file.begin(), file.begin() + COMMAND_BLOCK_SIZE);
  expected.insert(expected.end(), file.begin() + HEADER_BLOCK_SIZE, file.end());
  expected.resize(pipe.received.size());
  EXPECT_EQ(pipe.received, expected);
}

// On a terminal a first Ctrl+C during a transfer only asks: the note comes through the drawing
// on standard error, also with --quiet, and the transfer goes on to its end; a second one within
// the window stops it. Once the worker has ended, Ctrl+C stops at once again.
TEST_F(FrontEndFixture, AFirstCtrlCInATransferAsksAndASecondStops) {
  UpdateFileRecipe recipe;
  recipe.totalSize = 1024 + 8 * 1024 * 1024;
  const auto file = BuildUpdateFile(recipe);
  for (const bool second : {false, true}) {
    SCOPED_TRACE(second ? "two" : "one");
    StreamCapture noteErr;
    TestPipe pipe;
    ASSERT_TRUE(pipe.Create(TestPipeKind::Socket));
    CountingHeap heap;
    TransferJob job;
    LoadJob(job, heap, file, pipe.writeEnd);
    pipe.writeEnd = INVALID_PLATFORM_HANDLE;  // the worker closes it
    stop = false;
    StopRequests requests(stop);
    requests.SetCanAsk(true);
    ConsoleFrontEndSettings settings;
    settings.quiet = true;
    settings.out = out.Stream();
    settings.err = noteErr.Stream();
    settings.lookup = FixedText;
    settings.stopRequests = &requests;
    ConsoleFrontEnd frontEnd(settings, progress, stop);
    ASSERT_TRUE(frontEnd.StartWorker(job));
    ASSERT_TRUE(pipe.ReadUntil(30000, 5000));
    requests.OnRequest(StopRequestKind::Interrupt, 1000);
    EXPECT_FALSE(stop.load());
    if (second) {
      requests.OnRequest(StopRequestKind::Interrupt, 1000 + STOP_CONFIRM_MS);
      EXPECT_TRUE(stop.load());
    } else {
      pipe.ReadToEnd(20000);
    }
    frontEnd.JoinWorker();
    ASSERT_TRUE(progress.Finished());
    EXPECT_EQ(progress.Outcome(), second ? TransferOutcome::CutShort : TransferOutcome::Complete);
    EXPECT_EQ(noteErr.Text(), "TEXT-1100 [1115] TEXT-1115\n");
    pipe.ReadToEnd(1000);
    stop = false;
    requests.OnRequest(StopRequestKind::Interrupt, 2000);
    EXPECT_TRUE(stop.load()) << "after the transfer";
    progress.Reset();
  }
}

// A header that fails a test is refused with what the test saw, in inspect's words.
TEST_F(FrontEndFixture, AHeaderRefusalNamesTheFileAndWhatTheTestSaw) {
  ConsoleFrontEnd frontEnd = Make("/some/update.osv", true, true);
  std::uint8_t header[HEADER_READ_SIZE] = {};
  header[0] = '$';  // a magic byte that passes, and port kind 0: UART
  const struct {
    HeaderJudgement judged;
    const char* key;
    const char* reason;
  } rows[] = {
      {JudgeHeader(header, HEADER_READ_SIZE), "1022",
       "port kind 0 (UART) at offset 1, expected a USB port kind (any value but 0)"},
      {JudgeHeader(header, 10), "1023", "length 10 bytes, expected at least 1028"},
  };
  std::string expected;
  for (const auto& row : rows) {
    frontEnd.ShowHeaderMessage(row.key, row.judged);
    expected += std::string("osvane-cli: [") + row.key + "] TEXT-" + row.key +
                " (/some/update.osv: " + row.reason + ")\n";
  }
  EXPECT_EQ(err.Text(), expected);
}
