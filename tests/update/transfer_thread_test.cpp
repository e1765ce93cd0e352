// The worker thread over a real OS pipe: what the reader end receives is the stream.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "platform/file_io.h"
#include "platform/worker_thread.h"
#include "support/counting_heap.h"
#include "support/loaded_job.h"
#include "support/update_file_builder.h"
#include "update/transfer_worker.h"
#include "update/update_constants.h"

namespace {

struct OsPipe {
  PlatformHandle readEnd = INVALID_PLATFORM_HANDLE;
  PlatformHandle writeEnd = INVALID_PLATFORM_HANDLE;
  bool Create() {
#if defined(_WIN32)
    HANDLE r, w;
    if (!CreatePipe(&r, &w, nullptr, 4096))
      return false;
    readEnd = reinterpret_cast<PlatformHandle>(r);
    writeEnd = reinterpret_cast<PlatformHandle>(w);
#else
    int fds[2];
    if (pipe(fds) != 0)
      return false;
    readEnd = fds[0];
    writeEnd = fds[1];
#endif
    return true;
  }
};

struct Reader {
  PlatformHandle handle;
  std::vector<std::uint8_t> received;
};

std::uint32_t ReadUntilClosed(void* parameter) {
  auto* reader = static_cast<Reader*>(parameter);
  std::uint8_t buffer[4096];
  for (;;) {
#if defined(_WIN32)
    DWORD got = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(reader->handle), buffer, sizeof buffer, &got, nullptr) ||
        got == 0) {
      break;
    }
#else
    const ssize_t got = read(static_cast<int>(reader->handle), buffer, sizeof buffer);
    if (got <= 0)
      break;
#endif
    reader->received.insert(reader->received.end(), buffer, buffer + got);
  }
  return 0;
}

class CountingObserver : public TransferObserver {
 public:
  void OnProgress(int position, std::uint32_t, std::uint32_t) override { last = position; }
  void OnFinished(TransferOutcome result, std::uint32_t, std::uint32_t) override {
    outcome = result;
    ++finished;
  }
  int last = -1;
  int finished = 0;
  TransferOutcome outcome = TransferOutcome::CutShort;
};

TEST(TransferThreadTest, WorkerStreamsTheFileIntoARealPipeAndClosesIt) {
  OsPipe pipe;
  ASSERT_TRUE(pipe.Create());
  Reader reader{pipe.readEnd, {}};
  WorkerThread readerThread;
  ASSERT_TRUE(readerThread.Start(ReadUntilClosed, &reader));

  UpdateFileRecipe recipe;
  recipe.totalSize = 1024 + 300000;
  const auto file = BuildUpdateFile(recipe);
  CountingHeap heap;
  TransferJob job;
  LoadJob(job, heap, file, pipe.writeEnd);

  CountingObserver observer;
  TransferWorker worker;
  ASSERT_TRUE(worker.Start(job, observer));
  worker.Join();
  readerThread.Join();  // ends only because the worker closed the write end
  ClosePlatformHandle(pipe.readEnd);

  std::vector<std::uint8_t> expected(file.begin(), file.begin() + COMMAND_BLOCK_SIZE);
  expected.insert(expected.end(), file.begin() + HEADER_BLOCK_SIZE, file.end());
  EXPECT_EQ(reader.received, expected);
  EXPECT_EQ(observer.outcome, TransferOutcome::Complete);
  EXPECT_EQ(observer.finished, 1);
  EXPECT_EQ(observer.last, 100);
  EXPECT_EQ(heap.Outstanding(), 0u);
  EXPECT_FALSE(job.ownedByWorker.load());
}

}  // namespace
