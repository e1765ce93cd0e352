// The platform's pipe write on real pipes: what a refused or stopped write says it took, and
// that the rest sent after it completes the stream with no byte twice.
#include "platform/pipe_write.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/worker_thread.h"
#include "transfer_test_pipe.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::uint8_t> Pattern(std::size_t size, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t state = seed * 2654435761u + 1;
  for (auto& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(state >> 24);
  }
  return bytes;
}

// One WriteToPipe on a thread of its own.
struct PendingWrite {
  PlatformHandle pipe;
  const std::vector<std::uint8_t>* block;
  const std::atomic<bool>* stop;
  bool result = true;
  std::uint32_t taken = 0;

  static std::uint32_t Run(void* raw) {
    auto* write = static_cast<PendingWrite*>(raw);
    write->result =
        WriteToPipe(write->pipe, write->block->data(),
                    static_cast<std::uint32_t>(write->block->size()), &write->taken, write->stop);
    return 0;
  }
};

// Raises the stop and, as the command line does, cancels a blocked write until the thread
// has ended. Returns how long that took.
Clock::duration StopAndWait(WorkerThread& writer, std::atomic<bool>& stop) {
  const auto start = Clock::now();
  stop = true;
  const auto deadline = start + std::chrono::seconds(10);
  while (!writer.WaitForEnd(20) && Clock::now() < deadline)
    writer.CancelBlockingWrite();
  const auto took = Clock::now() - start;
  writer.Join();
  return took;
}

struct Drain {
  TestPipe* pipe;
  static std::uint32_t Run(void* raw) {
    static_cast<Drain*>(raw)->pipe->ReadToEnd(5000);
    return 0;
  }
};

TEST(PipeWriteTest, WholeBlockIsTakenAndCounted) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Create(TestPipeKind::Socket));
  const auto block = Pattern(100000, 1);
  Drain drain{&pipe};
  WorkerThread reader;
  ASSERT_TRUE(reader.Start(Drain::Run, &drain));
  std::uint32_t taken = 0;
  EXPECT_TRUE(WriteToPipe(pipe.writeEnd, block.data(), 100000, &taken, nullptr));
  EXPECT_EQ(taken, 100000u);
  pipe.CloseWriteEnd();
  reader.Join();
  EXPECT_EQ(pipe.received, block);
}

// A write that waits for a stalled reader ends soon after the stop, on every platform.
TEST(PipeWriteTest, StopEndsAWriteThatWaitsForAStalledReaderWithinHalfASecond) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Create(TestPipeKind::Socket));
  const auto block = Pattern(4 * 1024 * 1024, 2);
  std::atomic<bool> stop{false};
  PendingWrite write{pipe.writeEnd, &block, &stop};
  WorkerThread writer;
  ASSERT_TRUE(writer.Start(PendingWrite::Run, &write));
  // The reader takes the start and then stalls: the write can go on only into the buffer.
  ASSERT_TRUE(pipe.ReadUntil(1000, 5000));
  EXPECT_FALSE(writer.WaitForEnd(100));  // it waits for the reader

  const auto took = StopAndWait(writer, stop);
  EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(took).count(), 500);
  EXPECT_FALSE(write.result);
  EXPECT_LT(write.taken, block.size());
}

#if !defined(_WIN32)

// On a plain pipe what the stopped write took is exactly what the reader gets; the rest,
// written after it, completes the block.
TEST(PipeWriteTest, StoppedWriteSaysWhatItTookAndTheRestCompletesTheBlock) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Create(TestPipeKind::Pipe));
  const auto block = Pattern(1024 * 1024, 3);
  std::atomic<bool> stop{false};
  PendingWrite write{pipe.writeEnd, &block, &stop};
  WorkerThread writer;
  ASSERT_TRUE(writer.Start(PendingWrite::Run, &write));
  ASSERT_TRUE(pipe.ReadUntil(10000, 5000));
  StopAndWait(writer, stop);
  ASSERT_FALSE(write.result);
  // Taken in part: at least what the reader has, less than the block.
  EXPECT_GE(write.taken, 10000u);
  EXPECT_LT(write.taken, block.size());

  stop = false;
  Drain drain{&pipe};
  WorkerThread reader;
  ASSERT_TRUE(reader.Start(Drain::Run, &drain));
  std::uint32_t rest = 0;
  const auto restLength = static_cast<std::uint32_t>(block.size()) - write.taken;
  EXPECT_TRUE(WriteToPipe(pipe.writeEnd, block.data() + write.taken, restLength, &rest, &stop));
  EXPECT_EQ(rest, restLength);
  pipe.CloseWriteEnd();
  reader.Join();
  EXPECT_EQ(pipe.received, block);
}

// On the device's socket a write counts what the device confirmed, not what the socket's
// buffer took: a device that read part of the block and went away, one that read it all but
// confirmed nothing, one that confirmed more than it was sent.
TEST(PipeWriteTest, SocketWriteCountsOnlyWhatTheDeviceConfirmed) {
  const struct {
    const char* name;
    std::size_t read;
    std::uint32_t confirmed;
  } cases[] = {
      {"gone after reading part", 3000, 3000},
      {"gone after reading all, confirming part", 5000, 4999},
      {"gone after reading all, confirming nothing", 5000, 0},
      {"gone before reading", 0, 0},
      {"confirming more than it was sent", 5000, 5001},
  };
  const auto block = Pattern(5000, 6);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.name);
    TestPipe pipe;
    ASSERT_TRUE(pipe.Create(TestPipeKind::Socket));
    pipe.confirms = false;
    PendingWrite write{pipe.writeEnd, &block, nullptr};
    WorkerThread writer;
    ASSERT_TRUE(writer.Start(PendingWrite::Run, &write));
    ASSERT_TRUE(pipe.ReadUntil(each.read, 5000));
    if (each.confirmed != 0)
      pipe.Confirm(each.confirmed);
    if (each.confirmed <= block.size()) {
      EXPECT_FALSE(writer.WaitForEnd(0)) << "done before the device confirmed the block";
    }
    pipe.CloseReadEnd();
    writer.Join();
    EXPECT_FALSE(write.result);
    EXPECT_EQ(write.taken, each.confirmed > block.size() ? 0u : each.confirmed);
  }
}

// A block confirmed in parts, as the device confirms each read, is taken whole.
TEST(PipeWriteTest, SocketWriteIsDoneOnceTheConfirmationsAddUpToTheBlock) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Create(TestPipeKind::Socket));
  pipe.confirms = false;
  const auto block = Pattern(5000, 7);
  PendingWrite write{pipe.writeEnd, &block, nullptr};
  WorkerThread writer;
  ASSERT_TRUE(writer.Start(PendingWrite::Run, &write));
  ASSERT_TRUE(pipe.ReadUntil(5000, 5000));
  pipe.Confirm(1);
  pipe.Confirm(4998);
  EXPECT_FALSE(writer.WaitForEnd(0)) << "done with a byte unconfirmed";
  pipe.Confirm(1);
  writer.Join();
  EXPECT_TRUE(write.result);
  EXPECT_EQ(write.taken, 5000u);
  EXPECT_EQ(pipe.received, block);
}

// A stop while the device has stalled: the write counts exactly what the device confirmed,
// not the bytes waiting in the socket's buffer, which the device never took.
TEST(PipeWriteTest, StoppedSocketWriteCountsWhatTheStalledDeviceConfirmed) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Create(TestPipeKind::Socket));
  const auto block = Pattern(1024 * 1024, 3);
  std::atomic<bool> stop{false};
  PendingWrite write{pipe.writeEnd, &block, &stop};
  WorkerThread writer;
  ASSERT_TRUE(writer.Start(PendingWrite::Run, &write));
  ASSERT_TRUE(pipe.ReadUntil(10000, 5000));
  StopAndWait(writer, stop);
  EXPECT_FALSE(write.result);
  EXPECT_EQ(write.taken, 10000u);
}

#else

// A pipe in no-wait mode refuses a write it has no room for. The refusal says what it took
// (Windows may take part; Wine takes all or nothing), and the rest completes the stream.
TEST(PipeWriteTest, RefusedWriteSaysWhatItTookAndTheRestCompletesTheBlock) {
  TestPipe pipe;
  ASSERT_TRUE(pipe.Create(TestPipeKind::Pipe));
  DWORD mode = PIPE_NOWAIT;
  ASSERT_TRUE(
      SetNamedPipeHandleState(reinterpret_cast<HANDLE>(pipe.writeEnd), &mode, nullptr, nullptr));
  const auto first = Pattern(2000, 4);
  const auto block = Pattern(3000, 5);
  std::uint32_t taken = 0;
  ASSERT_TRUE(WriteToPipe(pipe.writeEnd, first.data(), 2000, &taken, nullptr));

  // 2096 bytes of room for 3000: refused at once, not retried for ever inside the write.
  EXPECT_FALSE(WriteToPipe(pipe.writeEnd, block.data(), 3000, &taken, nullptr));
  EXPECT_LE(taken, TestPipe::BUFFER_SIZE - 2000);

  ASSERT_TRUE(pipe.ReadUntil(2000, 5000));
  std::uint32_t rest = 0;
  EXPECT_TRUE(WriteToPipe(pipe.writeEnd, block.data() + taken, 3000 - taken, &rest, nullptr));
  EXPECT_EQ(rest, 3000 - taken);
  ASSERT_TRUE(pipe.ReadUntil(5000, 5000));
  std::vector<std::uint8_t> expected = first;
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(pipe.received, expected);
}

#endif

}  // namespace
