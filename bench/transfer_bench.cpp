// The transfer engine against the plainest loop that makes the same writes, both streaming
// 64 MiB into a sink that does nothing, so the engine's own cost per chunk shows.
#include <benchmark/benchmark.h>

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
constexpr std::int64_t CHUNKS = PAYLOAD_SIZE / CHUNK_SIZE;

std::vector<std::uint8_t>& TheFile() {
  static std::vector<std::uint8_t> file(FILE_SIZE, 0x5A);
  return file;
}

// Takes every write whole and touches none of its bytes: a sink that copied them would
// measure the memory's bandwidth, not the engine.
class NullPort : public PipePort {
 public:
  // Out of line, so that both benchmarks pay the very same call for each write.
  OUT_OF_LINE bool Write(const std::uint8_t* data, std::uint32_t length,
                         std::uint32_t* taken) override {
    benchmark::DoNotOptimize(data);
    *taken = length;
    return true;
  }
  void Pause(std::uint32_t) override {}
  void Close() override {}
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

// The time per chunk, as the benchmark's own counter: a run's time over its chunks.
void CountChunks(benchmark::State& state) {
  state.counters["chunk"] = benchmark::Counter(
      static_cast<double>(CHUNKS),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void TransferEngine(benchmark::State& state) {
  std::vector<std::uint8_t>& file = TheFile();
  KeepBlock heap;
  NoObserver observer;
  for (auto _ : state) {
    TransferJob job;
    job.file = file.data();
    job.fileSize = FILE_SIZE;
    job.fileHeap = &heap;
    job.ownedByWorker = true;
    NullPort port;
    benchmark::DoNotOptimize(TransferWorker::RunOnThisThread(job, port, observer, nullptr));
    benchmark::ClobberMemory();
  }
  CountChunks(state);
}

void BareLoop(benchmark::State& state) {
  std::vector<std::uint8_t>& file = TheFile();
  for (auto _ : state) {
    NullPort port;
    // The same virtual write the engine makes: hidden from the compiler, so it stays one.
    PipePort* sink = &port;
    benchmark::DoNotOptimize(sink);
    std::uint32_t taken = 0;
    sink->Write(file.data(), COMMAND_BLOCK_SIZE, &taken);
    const std::uint8_t* payload = file.data() + HEADER_BLOCK_SIZE;
    for (std::uint32_t sent = 0; sent < PAYLOAD_SIZE; sent += CHUNK_SIZE) {
      sink->Write(payload + sent, CHUNK_SIZE, &taken);
    }
    benchmark::ClobberMemory();
  }
  CountChunks(state);
}

// Run with --benchmark_repetitions and --benchmark_enable_random_interleaving (bench/run.sh
// does), so that both see the same machine.
BENCHMARK(BareLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(TransferEngine)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
