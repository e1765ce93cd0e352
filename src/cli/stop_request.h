// What a request to stop does to a flash. A transfer stopped half-way can leave the receiver
// without a whole image, so where someone at a terminal can be asked, the first Ctrl+C during a
// transfer asks as the window asks before it closes ("1033"): a second one within 5 s stops
// the transfer; under --repeat the first lets this receiver finish and ends the bench after it,
// and a second stops the transfer. Every other stop acts at once: without a terminal, SIGTERM,
// SIGHUP, Ctrl+Break, a closing console, and Ctrl+C before or after a transfer.
#ifndef OSVANE_CLI_STOP_REQUEST_H
#define OSVANE_CLI_STOP_REQUEST_H

#include <atomic>
#include <cstdint>

#include "platform/console.h"

// How long a first Ctrl+C stays open for a second one to stop the transfer.
constexpr std::uint64_t STOP_CONFIRM_MS = 5000;
// The time of the open question when there is none.
constexpr std::uint64_t NOT_ASKED = UINT64_MAX;

enum class StopAnswer {
  StopNow,                // the stop flag goes up
  Ask,                    // the transfer goes on; a second Ctrl+C within 5 s stops it
  EndBenchAfterTransfer,  // the transfer goes on and the bench ends after it
};

struct StopSituation {
  bool canAsk = false;      // standard input and standard error are a terminal
  bool inTransfer = false;  // from the worker's start until it has ended
  bool bench = false;       // flash --repeat
};

// The answer to a stop request of `kind` at `nowMs`; `askedAtMs` is the time of the open
// question (NOT_ASKED for none), set to `nowMs` when this one asks. Pure, and safe in a signal
// handler.
StopAnswer AnswerStop(const StopSituation& situation, StopRequestKind kind, std::uint64_t nowMs,
                      std::uint64_t* askedAtMs);

// The stop requests of one process, from the handler on one side and the flash on the other.
class StopRequests {
 public:
  explicit StopRequests(std::atomic<bool>& stop) : stop(stop) {}
  StopRequests(const StopRequests&) = delete;
  StopRequests& operator=(const StopRequests&) = delete;

  void SetCanAsk(bool can) { canAsk.store(can); }
  void SetBench(bool isBench) { bench.store(isBench); }
  // Around a transfer: from before its worker starts until that worker has ended.
  void TransferBegins();
  void TransferEnds() { inTransfer.store(false); }

  // In the signal handler, or on the system's thread on Windows: lock-free atomics alone.
  void OnRequest(StopRequestKind kind, std::uint64_t nowMs);

  // On a thread of the program's: the key of the note of the questions asked since the last
  // call (one however many), or null. Its {seconds} is STOP_CONFIRM_MS.
  const char* TakeNoteKey();
  // A first Ctrl+C under --repeat came during a transfer: the bench ends after it.
  bool BenchEndAsked() const { return benchEnd.load(); }

 private:
  std::atomic<bool>& stop;
  std::atomic<bool> canAsk{false};
  std::atomic<bool> inTransfer{false};
  std::atomic<bool> bench{false};
  std::atomic<std::uint64_t> askedAtMs{NOT_ASKED};
  std::atomic<bool> benchEnd{false};
  std::atomic<std::uint32_t> asks{0};
  std::uint32_t told = 0;  // the program's thread's own
};

// The process's stop requests, on FlashStopFlag.
StopRequests& FlashStopRequests();

// From the first thing main does: every stop request goes to FlashStopRequests, which asks
// where standard input and standard error are a terminal. `closedExitCode` as
// CallOnStopRequest takes it.
void HandleStopRequests(int closedExitCode);

#endif
