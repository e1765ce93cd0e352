// The transfer engine against the plainest loop that makes the same writes, both streaming
// 64 MiB into memory, so the engine's own cost per chunk shows.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "update/transfer_worker.h"
#include "update/update_constants.h"

namespace {

// GCC could still make a copy of an out-of-line function for one call's constants, which
// noipa forbids; Clang knows no noipa and makes no such copies, so noinline is enough there.
#if defined(__clang__)
#define OUT_OF_LINE [[gnu::noinline]]
#else
#define OUT_OF_LINE [[gnu::noipa]]
#endif

constexpr std::uint32_t PAYLOAD_SIZE = 64u << 20;
constexpr std::uint32_t FILE_SIZE = PAYLOAD_SIZE + HEADER_BLOCK_SIZE;

struct Buffers {
  Buffers() {
    // Touch every page now, so that neither benchmark pays for the first faults.
    std::memset(sink.data(), 0xA5, sink.size());
  }
  std::vector<std::uint8_t> file = std::vector<std::uint8_t>(FILE_SIZE, 0x5A);
  std::vector<std::uint8_t> sink = std::vector<std::uint8_t>(PAYLOAD_SIZE + CHUNK_SIZE);
};

Buffers& TheBuffers() {
  static Buffers buffers;
  return buffers;
}

// Writes land in memory, one copy per write, as a fast device would take them.
class MemorySinkPort : public PipePort {
 public:
  explicit MemorySinkPort(std::uint8_t* sink) : sink(sink) {}
  // Out of line, so that both benchmarks run the very same copy for each write.
  OUT_OF_LINE bool Write(const std::uint8_t* data, std::uint32_t length,
                         std::uint32_t* taken) override {
    std::memcpy(sink + offset, data, length);
    *taken = length;
    offset = (offset + length) % PAYLOAD_SIZE;
    return true;
  }
  void Pause(std::uint32_t) override {}
  void Close() override {}

 private:
  std::uint8_t* sink;
  std::uint32_t offset = 0;
};

// The block stays with the benchmark: nothing is freed between runs.
class KeepBlock : public BlockAllocator {
 public:
  void* Allocate(std::size_t) override { return nullptr; }
  void Free(void*, std::size_t) override {}
};

class NoObserver : public TransferObserver {
 public:
  void OnProgress(int position, std::uint32_t, std::uint32_t) override {
    benchmark::DoNotOptimize(position);
  }
  void OnFinished(TransferOutcome, std::uint32_t, std::uint32_t) override {}
};

void TransferEngine(benchmark::State& state) {
  Buffers& buffers = TheBuffers();
  KeepBlock heap;
  NoObserver observer;
  for (auto _ : state) {
    TransferJob job;
    job.file = buffers.file.data();
    job.fileSize = FILE_SIZE;
    job.fileHeap = &heap;
    job.ownedByWorker = true;
    MemorySinkPort port(buffers.sink.data());
    benchmark::DoNotOptimize(TransferWorker::RunOnThisThread(job, port, observer, nullptr));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PAYLOAD_SIZE);
}

void PlainLoop(benchmark::State& state) {
  Buffers& buffers = TheBuffers();
  for (auto _ : state) {
    MemorySinkPort port(buffers.sink.data());
    PipePort& sink = port;  // the same virtual write the engine makes
    std::uint32_t taken = 0;
    sink.Write(buffers.file.data(), COMMAND_BLOCK_SIZE, &taken);
    const std::uint8_t* payload = buffers.file.data() + HEADER_BLOCK_SIZE;
    for (std::uint32_t sent = 0; sent < PAYLOAD_SIZE; sent += CHUNK_SIZE) {
      sink.Write(payload + sent, CHUNK_SIZE, &taken);
    }
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * PAYLOAD_SIZE);
}

// Run with --benchmark_repetitions and --benchmark_enable_random_interleaving (bench/run.sh
// does), so that both see the same machine.
BENCHMARK(PlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TransferEngine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
