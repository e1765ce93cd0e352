#include "update/transfer_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/counting_heap.h"
#include "support/loaded_job.h"
#include "support/trace_capture.h"
#include "support/update_file_builder.h"
#include "update/update_constants.h"

namespace {

constexpr std::uint32_t WHOLE = 0xFFFFFFFFu;

// A pipe whose every write can be made to fail, or to take only part of the block before it
// fails; pauses advance a fake clock.
class FakePort : public PipePort {
 public:
  bool Write(const std::uint8_t* data, std::uint32_t length, std::uint32_t* taken) override {
    const int attempt = attempts++;
    *taken = 0;
    if (failWrite && failWrite(attempt, static_cast<int>(writes.size()), length)) {
      return false;
    }
    const auto takeOnly = [&](std::uint32_t part) {
      part = part < length ? part : length;
      stream.insert(stream.end(), data, data + part);
      partials.push_back(part);
      *taken = part;
    };
    if (takePart && takePart(attempt, length) != WHOLE) {
      takeOnly(takePart(attempt, length));
      return false;
    }
    if (succeedTaking && succeedTaking(attempt, length) != WHOLE) {
      takeOnly(succeedTaking(attempt, length));
      return true;
    }
    *taken = length;
    writes.push_back(length);
    stream.insert(stream.end(), data, data + length);
    if (onWrite)
      onWrite();
    return true;
  }
  std::uint32_t LastWriteError() const override { return errorFor ? errorFor(attempts - 1) : 0; }
  void Pause(std::uint32_t milliseconds) override {
    pauses.push_back(milliseconds);
    clockMs += milliseconds;
  }
  void Close() override { ++closes; }

  // (attempt index over all writes, successful writes so far, length) -> fail?
  std::function<bool(int, int, std::uint32_t)> failWrite;
  // (attempt index, length) -> WHOLE, or the bytes taken before the attempt fails.
  std::function<std::uint32_t(int, std::uint32_t)> takePart;
  // (attempt index, length) -> WHOLE, or the bytes taken by an attempt that reports success
  // all the same, as a WriteFile may that takes nothing.
  std::function<std::uint32_t(int, std::uint32_t)> succeedTaking;
  std::function<void()> onWrite;
  // (attempt index) -> the system error code that a failed attempt leaves
  std::function<std::uint32_t(int)> errorFor;
  int attempts = 0;
  int closes = 0;
  std::uint64_t clockMs = 0;
  std::vector<std::uint32_t> writes;    // lengths of the attempts taken whole
  std::vector<std::uint32_t> partials;  // bytes taken by failed attempts
  std::vector<std::uint32_t> pauses;
  std::vector<std::uint8_t> stream;
};

class RecordingObserver : public TransferObserver {
 public:
  void OnProgress(int position, std::uint32_t sent, std::uint32_t length) override {
    positions.push_back(position);
    lastSent = sent;
    payloadLength = length;
  }
  void OnFinished(TransferOutcome result, std::uint32_t sent, std::uint32_t length) override {
    ++finished;
    outcome = result;
    finishedSent = sent;
    finishedLength = length;
  }
  std::vector<int> positions;
  std::uint32_t lastSent = 0, payloadLength = 0, finishedSent = 0, finishedLength = 0;
  int finished = 0;
  TransferOutcome outcome = TransferOutcome::Complete;
};

class TransferTest : public ::testing::Test {
 protected:
  // Fills the job as the update command does: the whole file in one heap block.
  void Load(std::uint32_t fileSize) {
    UpdateFileRecipe recipe;
    recipe.totalSize = fileSize;
    file = BuildUpdateFile(recipe);
    LoadJob(job, heap, file, 5);
    block = job.file;
  }

  TransferOutcome Run(const std::atomic<bool>* stop = nullptr) {
    return TransferWorker::RunOnThisThread(job, port, observer, stop);
  }

  std::vector<std::uint8_t> ExpectedStream(std::uint32_t payloadBytes) const {
    // Sized once and copied into: GCC 12 at -O3 takes an insert that grows the vector for a
    // copy out of bounds.
    std::vector<std::uint8_t> expected(COMMAND_BLOCK_SIZE + payloadBytes);
    const auto payloadEnd =
        std::copy(file.begin(), file.begin() + COMMAND_BLOCK_SIZE, expected.begin());
    std::copy(file.begin() + HEADER_BLOCK_SIZE, file.begin() + HEADER_BLOCK_SIZE + payloadBytes,
              payloadEnd);
    return expected;
  }

  // The end steps run on every way out: block freed once, pipe closed once, job released.
  void ExpectEndStepsDone() {
    EXPECT_EQ(heap.Outstanding(), 0u);
    EXPECT_EQ(heap.badFrees, 0);
    EXPECT_EQ(port.closes, 1);
    EXPECT_EQ(observer.finished, 1);
    EXPECT_FALSE(job.ownedByWorker.load());
    EXPECT_EQ(job.file, block);
  }

  CountingHeap heap;
  FakePort port;
  RecordingObserver observer;
  TransferJob job;
  std::vector<std::uint8_t> file;
  std::uint8_t* block = nullptr;
};

struct SizeCase {
  std::uint32_t fileSize;
  std::vector<std::uint32_t> chunks;  // empty: only checked for count and the last length
  std::vector<int> positions;         // empty: only the last (100) is checked
  std::size_t chunkCount;
};

TEST_F(TransferTest, StreamsCommandBlockThenPayloadInChunks) {
  const SizeCase cases[] = {
      {1028, {4}, {100}, 1},                                    // P = 4
      {1024 + 2048 * 3, {2048, 2048, 2048}, {33, 66, 100}, 3},  // no empty write at the end
      {3073, {2048, 1}, {99, 100}, 2},                          // P = 2049
      {1024 + 150, {150}, {100}, 1},                            // P = 150
      {1024 + 10000, {2048, 2048, 2048, 2048, 1808}, {20, 40, 61, 81, 100}, 5},
      {1024 + 1048576, {}, {}, 512},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.fileSize);
    heap = CountingHeap();
    port = FakePort();
    observer = RecordingObserver();
    Load(c.fileSize);
    const std::uint32_t payload = c.fileSize - HEADER_BLOCK_SIZE;

    EXPECT_EQ(Run(), TransferOutcome::Complete);
    ASSERT_EQ(port.writes.size(), c.chunkCount + 1);
    EXPECT_EQ(port.writes[0], COMMAND_BLOCK_SIZE);
    std::vector<std::uint32_t> chunks(port.writes.begin() + 1, port.writes.end());
    if (!c.chunks.empty()) {
      EXPECT_EQ(chunks, c.chunks);
    }
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i)
      EXPECT_EQ(chunks[i], CHUNK_SIZE);
    EXPECT_EQ(port.stream, ExpectedStream(payload));
    if (!c.positions.empty()) {
      EXPECT_EQ(observer.positions, c.positions);
    }
    EXPECT_EQ(observer.positions.back(), 100);
    EXPECT_EQ(observer.finishedSent, payload);
    EXPECT_EQ(observer.finishedLength, payload);
    EXPECT_TRUE(port.pauses.empty());
    ExpectEndStepsDone();
  }
}

TEST(ProgressPositionTest, RisesMonotonicallyAndEndsAtExactly100ForEverySize) {
  for (std::uint32_t payload = 4; payload <= 30000; payload += (payload < 300 ? 1 : 37)) {
    int previous = 0;
    for (std::uint32_t sent = CHUNK_SIZE < payload ? CHUNK_SIZE : payload;;) {
      const int position = ProgressPosition(sent, payload);
      ASSERT_GE(position, previous) << payload;
      ASSERT_LE(position, 100) << payload;
      previous = position;
      if (sent == payload)
        break;
      sent = payload - sent > CHUNK_SIZE ? sent + CHUNK_SIZE : payload;
    }
    ASSERT_EQ(previous, 100) << payload;
  }
  // Sizes near 4 GiB must not overflow.
  EXPECT_EQ(ProgressPosition(0xFFFFFBFFu, 0xFFFFFBFFu), 100);
  EXPECT_EQ(ProgressPosition(0x7FFFFDFFu, 0xFFFFFBFFu), 49);
}

TEST_F(TransferTest, PipeThatRejectsEverythingSpendsTheCommandBlocksAttemptsOnly) {
  Load(1024 + 5000);
  port.failWrite = [](int, int, std::uint32_t) { return true; };
  EXPECT_EQ(Run(), TransferOutcome::CutShort);
  // 3002 attempts, each failure followed by a 5 ms pause; no payload without its command.
  EXPECT_EQ(port.attempts, 3002);
  EXPECT_EQ(port.pauses, std::vector<std::uint32_t>(3002, COMMAND_BLOCK_PAUSE_MS));
  EXPECT_EQ(port.clockMs, 15010u);
  EXPECT_TRUE(port.writes.empty());
  EXPECT_TRUE(observer.positions.empty());
  EXPECT_EQ(observer.outcome, TransferOutcome::CutShort);
  EXPECT_EQ(observer.finishedSent, 0u);
  ExpectEndStepsDone();
}

TEST_F(TransferTest, CommandBlockThatSucceedsOnItsLastAttemptLetsThePayloadFollow) {
  Load(1024 + 5000);
  port.failWrite = [](int attempt, int, std::uint32_t) { return attempt < 3001; };
  EXPECT_EQ(Run(), TransferOutcome::Complete);
  EXPECT_EQ(port.pauses.size(), 3001u);
  EXPECT_EQ(port.stream, ExpectedStream(5000));
  ExpectEndStepsDone();
}

TEST_F(TransferTest, ChunkThatRecoversAfterFailuresIsSentOnce) {
  Load(1024 + 5000);
  // The second chunk fails 2999 times, then goes through.
  int failures = 0;
  port.failWrite = [&](int, int written, std::uint32_t) {
    return written == 2 && failures++ < 2999;
  };
  EXPECT_EQ(Run(), TransferOutcome::Complete);
  EXPECT_EQ(port.pauses, std::vector<std::uint32_t>(2999, CHUNK_PAUSE_MS));
  EXPECT_EQ(port.stream, ExpectedStream(5000));
  EXPECT_EQ(observer.positions, (std::vector<int>{40, 81, 100}));
}

TEST_F(TransferTest, ChunkWhoseAttemptsRunOutCutsTheTransferShort) {
  Load(1024 + 10000);
  // An unplug after two chunks: every later write fails.
  port.failWrite = [](int, int written, std::uint32_t) { return written >= 3; };
  EXPECT_EQ(Run(), TransferOutcome::CutShort);
  EXPECT_EQ(port.attempts, 3 + 3002);
  EXPECT_EQ(port.pauses, std::vector<std::uint32_t>(3002, CHUNK_PAUSE_MS));
  EXPECT_EQ(port.clockMs, 3002u);
  EXPECT_EQ(port.stream, ExpectedStream(4096));
  EXPECT_EQ(observer.positions, (std::vector<int>{20, 40}));  // the bar keeps its last position
  EXPECT_EQ(observer.outcome, TransferOutcome::CutShort);
  EXPECT_EQ(observer.finishedSent, 4096u);
  EXPECT_EQ(observer.finishedLength, 10000u);
  ExpectEndStepsDone();
}

// The job carries the allocator its block came from: the worker gives it back there, once,
// whatever heap the front-end that started it would have used.
TEST_F(TransferTest, TheBlockGoesBackToTheAllocatorItCameFromOnce) {
  CountingHeap other;
  std::vector<std::uint8_t> bytes = BuildUpdateFile(UpdateFileRecipe{});
  HeapBlock block(other, bytes.size());
  ASSERT_NE(block.Bytes(), nullptr);
  std::memcpy(block.Bytes(), bytes.data(), bytes.size());
  job.HoldFile(block, static_cast<std::uint32_t>(bytes.size()));
  EXPECT_EQ(block.Bytes(), nullptr);  // handed on: the scope no longer frees it
  job.ownedByWorker = true;

  EXPECT_EQ(Run(), TransferOutcome::Complete);
  EXPECT_EQ(other.Outstanding(), 0u);
  EXPECT_EQ(other.frees, 1);
  EXPECT_EQ(heap.frees, 0);
  job.ReleaseFile();  // a second release frees nothing
  EXPECT_EQ(other.frees, 1);
  EXPECT_EQ(other.badFrees, 0);
}

// A block refused again and again is traced once, when it is done with, whichever way it ends;
// a block taken at once, and every block while the trace is off, write nothing.
TEST_F(TransferTest, ABlockThatMeetsRefusalsIsTracedOnceWhenDoneWith) {
  const struct {
    const char* name;
    const char* variable;
    std::function<bool(int, int, std::uint32_t)> failWrite;
    bool stopAtAttempt10;
    std::vector<std::string> lines;
  } cases[] = {
      {"every write refused",
       "1",
       [](int, int, std::uint32_t) { return true; },
       false,
       {"osvane trace: a write of 20 bytes to the device was refused 3002 times, then given up "
        "(first refusal: system error 100; last: system error 3101)"}},
      {"a chunk taken after 3000 refusals",
       "1",
       [](int attempt, int written, std::uint32_t) { return written == 2 && attempt < 3002; },
       false,
       {"osvane trace: a write of 2048 bytes to the device was refused 3000 times, then taken "
        "(first refusal: system error 102; last: system error 3101)"}},
      {"refused until a stop",
       "1",
       [](int, int, std::uint32_t) { return true; },
       true,
       {"osvane trace: a write of 20 bytes to the device was refused 10 times, then stopped on "
        "request (first refusal: system error 100; last: system error 109)"}},
      {"taken at once", "1", nullptr, false, {}},
      {"every write refused, trace off",
       nullptr,
       [](int, int, std::uint32_t) { return true; },
       false,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    heap = CountingHeap();
    port = FakePort();
    observer = RecordingObserver();
    Load(1024 + 5000);
    std::atomic<bool> stop{false};
    port.failWrite = [&](int attempt, int written, std::uint32_t length) {
      if (c.stopAtAttempt10 && attempt == 10) {
        stop = true;  // this refusal is the stop's doing, not the device's
      }
      return c.failWrite && c.failWrite(attempt, written, length);
    };
    port.errorFor = [](int attempt) { return static_cast<std::uint32_t>(100 + attempt); };
    CapturedTrace trace(c.variable);
    Run(&stop);
    EXPECT_EQ(trace.lines, c.lines);
    ExpectEndStepsDone();
  }
}

TEST_F(TransferTest, StopRequestEndsBeforeTheNextWrite) {
  Load(1024 + 10000);
  std::atomic<bool> stop{false};
  port.onWrite = [&] {
    if (port.writes.size() == 2)
      stop = true;
  };
  EXPECT_EQ(Run(&stop), TransferOutcome::CutShort);
  EXPECT_EQ(port.writes, (std::vector<std::uint32_t>{20, 2048}));
  EXPECT_TRUE(port.pauses.empty());
  ExpectEndStepsDone();

  // A stop that comes while a write keeps failing ends the attempts too.
  heap = CountingHeap();
  port = FakePort();
  observer = RecordingObserver();
  Load(1024 + 10000);
  stop = false;
  port.failWrite = [&](int attempt, int, std::uint32_t) {
    if (attempt == 10)
      stop = true;
    return true;
  };
  EXPECT_EQ(Run(&stop), TransferOutcome::CutShort);
  EXPECT_EQ(port.attempts, 11);
  ExpectEndStepsDone();
}

// A run of attempts, in the order they come over the whole stream: each takes `take` bytes
// of what it is given and then fails, or takes it all (WHOLE). With `claimsSuccess` the
// attempt that takes less reports success all the same.
struct AttemptRun {
  std::uint32_t take;
  int times;
  bool claimsSuccess = false;
};

struct FaultCase {
  const char* name;
  std::uint32_t payload;
  std::vector<AttemptRun> attempts;  // after these, every attempt takes it all
  TransferOutcome outcome;
  std::uint32_t sent;        // payload bytes counted as sent
  std::uint32_t extraTaken;  // bytes of an uncounted chunk that the pipe took all the same
  std::vector<std::pair<std::uint32_t, int>> pauses;  // (ms, how many), in order
  std::vector<std::uint32_t> wholeWrites;             // lengths of the attempts taken whole
  std::vector<int> positions;
};

// Expands (value, count) runs.
template <typename T>
std::vector<T> Runs(const std::vector<std::pair<T, int>>& runs) {
  std::vector<T> all;
  for (const auto& run : runs)
    all.insert(all.end(), static_cast<std::size_t>(run.second), run.first);
  return all;
}

TEST_F(TransferTest, RefusedAndPartlyTakenWritesSendEachByteOnce) {
  const FaultCase cases[] = {
      // The attempts count anew for each block: 3000 refusals of the command block leave
      // chunk 1 its own 3002.
      {"command block refused 3000 times, then chunk 1 refused 3 times",
       5000,
       {{0, 3000}, {WHOLE, 1}, {0, 3}},
       TransferOutcome::Complete,
       5000,
       0,
       {{COMMAND_BLOCK_PAUSE_MS, 3000}, {CHUNK_PAUSE_MS, 3}},
       {20, 2048, 2048, 904},
       {40, 81, 100}},
      // A retry sends only what was not taken yet: no byte twice, none left out.
      {"chunk 1 taken half, then refused once, then the rest",
       5000,
       {{WHOLE, 1}, {1024, 1}, {0, 1}},
       TransferOutcome::Complete,
       5000,
       0,
       {{CHUNK_PAUSE_MS, 2}},
       {20, 1024, 2048, 904},
       {40, 81, 100}},
      {"command block taken in two parts with refusals between",
       3000,
       {{7, 1}, {0, 2}, {5, 1}},
       TransferOutcome::Complete,
       3000,
       0,
       {{COMMAND_BLOCK_PAUSE_MS, 4}},
       {8, 2048, 952},
       {68, 100}},
      {"last chunk taken in part, refused once, then the rest",
       5000,
       {{WHOLE, 3}, {300, 1}, {0, 1}},
       TransferOutcome::Complete,
       5000,
       0,
       {{CHUNK_PAUSE_MS, 2}},
       {20, 2048, 2048, 604},
       {40, 81, 100}},
      // A partial take is an attempt like any refusal; a failed attempt that completes the
      // block still completes it, with no pause after it.
      {"chunk 1 taken one byte per failed attempt",
       2048,
       {{WHOLE, 1}, {1, 2048}},
       TransferOutcome::Complete,
       2048,
       0,
       {{CHUNK_PAUSE_MS, 2047}},
       {20},
       {100}},
      // A chunk never finished within its attempts is not counted as sent.
      {"last chunk taken in part, then refused until its attempts run out",
       5000,
       {{WHOLE, 3}, {100, 1}, {0, 3001}},
       TransferOutcome::CutShort,
       4096,
       100,
       {{CHUNK_PAUSE_MS, 3002}},
       {20, 2048, 2048},
       {40, 81}},
      // A write that reports success but took nothing sent nothing: a refused attempt, so
      // 3002 of them end the block as 3002 refusals do, never "complete".
      {"command block: a success of 0 bytes 3002 times",
       5000,
       {{0, 3002, true}},
       TransferOutcome::CutShort,
       0,
       0,
       {{COMMAND_BLOCK_PAUSE_MS, 3002}},
       {},
       {}},
      {"chunk 2: a success of 0 bytes 3002 times",
       5000,
       {{WHOLE, 2}, {0, 3002, true}},
       TransferOutcome::CutShort,
       2048,
       0,
       {{CHUNK_PAUSE_MS, 3002}},
       {20, 2048},
       {40}},
      {"chunk 1: a success of 0 bytes 3001 times, then the chunk taken",
       5000,
       {{WHOLE, 1}, {0, 3001, true}},
       TransferOutcome::Complete,
       5000,
       0,
       {{CHUNK_PAUSE_MS, 3001}},
       {20, 2048, 2048, 904},
       {40, 81, 100}},
      {"chunk 1: a success of 100 bytes, then the rest",
       5000,
       {{WHOLE, 1}, {100, 1, true}},
       TransferOutcome::Complete,
       5000,
       0,
       {{CHUNK_PAUSE_MS, 1}},
       {20, 1948, 2048, 904},
       {40, 81, 100}},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    heap = CountingHeap();
    port = FakePort();
    observer = RecordingObserver();
    Load(HEADER_BLOCK_SIZE + c.payload);
    std::vector<AttemptRun> script;
    for (const AttemptRun& run : c.attempts)
      script.insert(script.end(), static_cast<std::size_t>(run.times), run);
    const auto taking = [script](bool claimsSuccess) {
      return [script, claimsSuccess](int attempt, std::uint32_t) {
        const auto index = static_cast<std::size_t>(attempt);
        return index < script.size() && script[index].claimsSuccess == claimsSuccess
                   ? script[index].take
                   : WHOLE;
      };
    };
    port.takePart = taking(false);
    port.succeedTaking = taking(true);

    EXPECT_EQ(Run(), c.outcome);
    EXPECT_EQ(port.pauses, Runs(c.pauses));
    EXPECT_EQ(port.writes, c.wholeWrites);
    // Every taken byte once and in order: the command block, then the payload; nothing at
    // all when the command block never went.
    EXPECT_EQ(port.stream, c.wholeWrites.empty() ? std::vector<std::uint8_t>()
                                                 : ExpectedStream(c.sent + c.extraTaken));
    EXPECT_EQ(observer.positions, c.positions);
    EXPECT_EQ(observer.outcome, c.outcome);
    EXPECT_EQ(observer.finishedSent, c.sent);
    EXPECT_EQ(job.bytesSent, c.sent);
    ExpectEndStepsDone();
  }
}

TEST(WriteWithRetriesTest, StopAfterAPartialTakeSendsNothingMore) {
  FakePort port;
  std::atomic<bool> stop{false};
  port.takePart = [&](int, std::uint32_t length) {
    stop = true;        // as a Ctrl+C that comes while the device takes the block
    return length / 4;  // then the write gives up
  };
  const std::vector<std::uint8_t> block(2048, 0x5A);
  EXPECT_FALSE(WriteWithRetries(port, block.data(), 2048, CHUNK_PAUSE_MS, &stop));
  EXPECT_EQ(port.attempts, 1);
  EXPECT_EQ(port.stream.size(), 512u);
}

TEST_F(TransferTest, RecordShorterThanAHeaderIsNeverStreamed) {
  Load(1028);
  job.fileSize = 1027;  // cannot come from the update command; must not underflow
  EXPECT_EQ(Run(), TransferOutcome::CutShort);
  EXPECT_EQ(port.attempts, 0);
  ExpectEndStepsDone();
}

TEST(WriteWithRetriesTest, AttemptsExactly3002TimesWithAPauseAfterEachFailure) {
  FakePort port;
  port.failWrite = [](int, int, std::uint32_t) { return true; };
  const std::uint8_t byte = 0;
  EXPECT_FALSE(WriteWithRetries(port, &byte, 1, 7, nullptr));
  EXPECT_EQ(port.attempts, static_cast<int>(WRITE_ATTEMPT_LIMIT));
  EXPECT_EQ(port.attempts, 3002);
  EXPECT_EQ(port.clockMs, 3002u * 7u);

  FakePort once;
  EXPECT_TRUE(WriteWithRetries(once, &byte, 1, 7, nullptr));
  EXPECT_EQ(once.attempts, 1);
  EXPECT_TRUE(once.pauses.empty());
}

// The port's last error belongs to an earlier refusal: a success that took nothing names none.
TEST(WriteWithRetriesTest, SuccessesThatTakeNothingRunOutAndAreTracedWithNoSystemError) {
  FakePort port;
  port.succeedTaking = [](int, std::uint32_t) { return 0u; };
  port.errorFor = [](int) { return 77u; };
  CapturedTrace trace;
  const std::uint8_t byte = 0;
  EXPECT_FALSE(WriteWithRetries(port, &byte, 1, 7, nullptr));
  EXPECT_EQ(port.attempts, 3002);
  EXPECT_EQ(port.clockMs, 3002u * 7u);
  EXPECT_EQ(trace.lines,
            std::vector<std::string>{
                "osvane trace: a write of 1 bytes to the device was refused 3002 times, then given "
                "up (first refusal: system error 0; last: system error 0)"});
}

}  // namespace
