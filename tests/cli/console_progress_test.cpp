#include "cli/console_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/pause.h"
#include "platform/worker_thread.h"
#include "stream_capture.h"

#include <sys/stat.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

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
      // 512 reports within far less than 100 ms: at most the first, one in between and the
      // final one are drawn; a drawing that comes late shows the end alone.
      {"bar: redrawn sparingly, its line ended", ProgressStyle::Bar, PAYLOAD,
       TransferOutcome::Complete, 1, 1, 4, "", {}, "\n", "100%  1048576 / 1048576 bytes"},
      // The last drawing tells what was sent in how long, in place of the rate and time left.
      {"bar: ends with the size and the time taken", ProgressStyle::Bar, PAYLOAD,
       TransferOutcome::Complete, 1, 1, 4, "", {}, "\n", "bytes  1.0 MiB in "},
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
    // As osvane-cli runs a flash: the drawing first, then the command's reset, both on this
    // thread while the drawing's runs (ThreadSanitizer's tree sees any state they share).
    progress.StartDrawing();
    progress.Reset();
    progress.Begin();
    Send(progress, PAYLOAD, c.sent);
    progress.OnFinished(c.outcome, c.sent, PAYLOAD);
    progress.Drain();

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

// Waits up to 10 s for `done`; true once it holds.
template <typename Condition>
bool WaitFor(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      return false;
    }
    PauseMilliseconds(1);
  }
  return true;
}

long long WrittenBytes(std::FILE* stream) {
  struct stat status {};
  return fstat(fileno(stream), &status) == 0 ? static_cast<long long>(status.st_size) : -1;
}

// The end of a run waits for what is still to be written, and for nothing else: a drawing
// asleep with nothing due (no stall notice for an hour) ends as soon as the transfer does.
TEST(ConsoleProgress, TheDrawingEndsWithTheTransferWithoutWaitingForALook) {
  constexpr int ROUNDS = 10;
  for (const ProgressStyle style :
       {ProgressStyle::Steps, ProgressStyle::Bar, ProgressStyle::Silent}) {
    SCOPED_TRACE(static_cast<int>(style));
    std::chrono::steady_clock::duration ending{};
    for (int round = 0; round < ROUNDS; ++round) {
      StreamCapture out;
      StreamCapture err;
      ConsoleProgress progress(style, out.Stream(), err.Stream());
      progress.SetStallNoticeMs(3600000);
      progress.StartDrawing();
      progress.Reset();
      progress.Begin();
      Send(progress, PAYLOAD, PAYLOAD / 2);
      progress.Say(err.Stream(), "note: half-way");
      // Written: the drawing has had its look and sleeps.
      ASSERT_TRUE(WaitFor([&] { return WrittenBytes(err.Stream()) > 0; }));
      const auto start = std::chrono::steady_clock::now();
      progress.OnFinished(TransferOutcome::CutShort, PAYLOAD / 2, PAYLOAD);
      progress.Drain();
      ending += std::chrono::steady_clock::now() - start;
      EXPECT_EQ(err.Text(), "note: half-way\n");
      if (style == ProgressStyle::Bar) {
        EXPECT_TRUE(EndsWith(out.Text(), "\n")) << out.Text();  // the end drawn
      }
    }
    // A drawing that looked every 20 ms would take about 200 ms for these ends.
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ending).count(), ROUNDS * 10)
        << "the end waited for the drawing's next look";
  }
}

#if !defined(_WIN32)

// The worker's side of a transfer, on a thread of its own as the worker has.
struct Reporter {
  ConsoleProgress* progress;
  static std::uint32_t Run(void* self) {
    ConsoleProgress& progress = *static_cast<Reporter*>(self)->progress;
    Send(progress, PAYLOAD, PAYLOAD);
    progress.OnFinished(TransferOutcome::Complete, PAYLOAD, PAYLOAD);
    return 0;
  }
};

// Reads a pipe to its end.
struct PipeReader {
  int fd;
  std::string text;
  static std::uint32_t Run(void* self) {
    auto& reader = *static_cast<PipeReader*>(self);
    char buffer[4096];
    ssize_t got;
    while ((got = read(reader.fd, buffer, sizeof buffer)) > 0) {
      reader.text.append(buffer, static_cast<std::size_t>(got));
    }
    return 0;
  }
};

// A pipe that nobody reads, full to the brim: the transfer's reports and its end return at
// once; what is to be shown waits for the reader and then comes out whole and in order.
TEST(ConsoleProgress, AnOutputThatNobodyReadsNeverHoldsTheTransfer) {
  for (const ProgressStyle style : {ProgressStyle::Steps, ProgressStyle::Bar}) {
    SCOPED_TRACE(style == ProgressStyle::Steps ? "steps" : "bar");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(fcntl(fds[1], F_SETFL, O_NONBLOCK), 0);
    const std::string filler(4096, 'x');
    std::size_t filled = 0;
    for (ssize_t put; (put = write(fds[1], filler.data(), filler.size())) > 0;) {
      filled += static_cast<std::size_t>(put);
    }
    for (ssize_t put; (put = write(fds[1], filler.data(), 1)) > 0;) {
      filled += 1;
    }
    ASSERT_EQ(fcntl(fds[1], F_SETFL, 0), 0);
    std::FILE* out = fdopen(fds[1], "w");
    ASSERT_NE(out, nullptr);

    ConsoleProgress progress(style, out);
    progress.StartDrawing();
    progress.Reset();
    progress.Begin();
    progress.Say(out, "note: before the transfer");
    Reporter reporter{&progress};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start(&Reporter::Run, &reporter));
    EXPECT_TRUE(worker.WaitForEnd(5000)) << "the transfer waited on its output";

    PipeReader reader{fds[0], std::string()};
    WorkerThread reading;
    ASSERT_TRUE(reading.Start(&PipeReader::Run, &reader));
    worker.Join();
    progress.Drain();
    std::fclose(out);
    reading.Join();
    close(fds[0]);

    ASSERT_GE(reader.text.size(), filled);
    const std::string shown = reader.text.substr(filled);
    EXPECT_EQ(shown.rfind("note: before the transfer\n", 0), 0u) << shown;
    if (style == ProgressStyle::Steps) {
      EXPECT_EQ(Count(shown, '\n'), 11) << shown;
      EXPECT_TRUE(EndsWith(shown, "progress 100%  1048576 of 1048576 bytes\n")) << shown;
    } else {
      EXPECT_TRUE(EndsWith(shown, "\n")) << shown;
      EXPECT_NE(shown.substr(shown.rfind('\r')).find("100%  1048576 / 1048576 bytes"),
                std::string::npos)
          << shown;
    }
    EXPECT_TRUE(progress.Finished());
  }
}

// The tests' setting of the notice's time: a whole number of milliseconds, or else 10 s.
TEST(StallNoticeMilliseconds, TakesTheTestsSettingOnlyWhenItIsAWholePositiveNumber) {
  const struct {
    const char* value;  // nullptr: not set
    std::uint64_t ms;
  } cases[] = {{nullptr, 10000}, {"", 10000},   {"300", 300}, {"0", 10000},
               {"12x", 10000},   {"-5", 10000}, {"x", 10000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "not set" : c.value);
    if (c.value == nullptr) {
      unsetenv("OSVANE_TEST_STALL_NOTICE_MS");
    } else {
      setenv("OSVANE_TEST_STALL_NOTICE_MS", c.value, 1);
    }
    EXPECT_EQ(StallNoticeMilliseconds(), c.ms);
  }
  unsetenv("OSVANE_TEST_STALL_NOTICE_MS");
}

// A worker whose receiver stops taking anything at a half and at three quarters, each time
// until it is told to go on.
struct StallingReporter {
  ConsoleProgress* progress;
  std::atomic<int> goOn{0};  // how many stalls are over
  static std::uint32_t Run(void* self) {
    auto& reporter = *static_cast<StallingReporter*>(self);
    ConsoleProgress& progress = *reporter.progress;
    std::uint32_t sent = 0;
    for (const std::uint32_t stallAt : {PAYLOAD / 2, PAYLOAD / 4 * 3, PAYLOAD}) {
      for (; sent < stallAt;) {
        sent += 2048;
        progress.OnProgress(ProgressPosition(sent, PAYLOAD), sent, PAYLOAD);
      }
      const int stalls = stallAt == PAYLOAD ? 0 : stallAt == PAYLOAD / 2 ? 1 : 2;
      while (reporter.goOn.load(std::memory_order_acquire) < stalls) {
        PauseMilliseconds(1);
      }
    }
    progress.OnFinished(TransferOutcome::Complete, PAYLOAD, PAYLOAD);
    return 0;
  }
};

// A receiver that takes nothing for a while, twice: the drawing says so once per stall on its
// error stream, in every style (also --quiet's, where nothing else wakes it), with the time
// from the setting; the transfer then goes on.
TEST(ConsoleProgress, AStalledReceiverIsToldOfOnTheErrorStream) {
  const std::string notice =
      "note: [1110] The receiver has taken nothing for 0.05 s; the update waits for it. "
      "Ctrl+C stops the update.\n";
  for (const ProgressStyle style :
       {ProgressStyle::Steps, ProgressStyle::Bar, ProgressStyle::Silent}) {
    SCOPED_TRACE(static_cast<int>(style));
    StreamCapture out;
    StreamCapture err;
    ConsoleProgress progress(style, out.Stream(), err.Stream());
    progress.SetStallNoticeMs(50);
    progress.StartDrawing();
    progress.Reset();
    progress.Begin();
    StallingReporter reporter{&progress};
    WorkerThread worker;
    ASSERT_TRUE(worker.Start(&StallingReporter::Run, &reporter));
    for (int stall = 1; stall <= 2; ++stall) {
      const auto toldSoFar = static_cast<long long>(notice.size()) * stall;
      EXPECT_TRUE(WaitFor([&] { return WrittenBytes(err.Stream()) >= toldSoFar; }));
      reporter.goOn.store(stall, std::memory_order_release);
    }
    worker.Join();
    progress.Drain();

    EXPECT_EQ(err.Text(), notice + notice);
    EXPECT_EQ(progress.Outcome(), TransferOutcome::Complete);
    const std::string shown = out.Text();
    if (style == ProgressStyle::Bar) {
      // The bar's line was ended for a notice, and the bar drawn again below it.
      EXPECT_GE(Count(shown, '\n'), 2) << shown;
      EXPECT_TRUE(EndsWith(shown, "\n")) << shown;
    } else if (style == ProgressStyle::Steps) {
      EXPECT_EQ(Count(shown, '\n'), 10) << shown;
    } else {
      EXPECT_EQ(shown, "");
    }
  }
}

#endif

}  // namespace
