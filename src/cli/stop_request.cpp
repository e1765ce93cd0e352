#include "cli/stop_request.h"

#include "cli/receiver_run.h"
#include "text/catalog_keys.h"

static_assert(std::atomic<std::uint64_t>::is_always_lock_free &&
                  std::atomic<std::uint32_t>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free,
              "the stop requests are taken in a signal handler: lock-free atomics alone");

namespace {

void OnStopRequest(StopRequestKind kind, void* context) {
  static_cast<StopRequests*>(context)->OnRequest(kind, MonotonicMilliseconds());
}

}  // namespace

StopAnswer AnswerStop(const StopSituation& situation, StopRequestKind kind, std::uint64_t nowMs,
                      std::uint64_t* askedAtMs) {
  if (kind != StopRequestKind::Interrupt || !situation.canAsk || !situation.inTransfer) {
    return StopAnswer::StopNow;
  }
  const std::uint64_t asked = *askedAtMs;
  if (situation.bench) {
    // The bench ends after this receiver already: the only thing left to ask for is now.
    if (asked != NOT_ASKED) {
      return StopAnswer::StopNow;
    }
    *askedAtMs = nowMs;
    return StopAnswer::EndBenchAfterTransfer;
  }
  // A time before the question's (two requests racing on Windows) is within it too.
  if (asked != NOT_ASKED && (nowMs <= asked || nowMs - asked <= STOP_CONFIRM_MS)) {
    return StopAnswer::StopNow;
  }
  *askedAtMs = nowMs;
  return StopAnswer::Ask;
}

void StopRequests::TransferBegins() {
  askedAtMs.store(NOT_ASKED);
  inTransfer.store(true);
}

void StopRequests::OnRequest(StopRequestKind kind, std::uint64_t nowMs) {
  StopSituation situation;
  situation.canAsk = canAsk.load();
  situation.inTransfer = inTransfer.load();
  situation.bench = bench.load();
  std::uint64_t asked = askedAtMs.load();
  for (;;) {
    std::uint64_t next = asked;
    const StopAnswer answer = AnswerStop(situation, kind, nowMs, &next);
    if (answer == StopAnswer::StopNow) {
      stop.store(true, std::memory_order_release);
      return;
    }
    if (answer == StopAnswer::EndBenchAfterTransfer) {
      benchEnd.store(true);  // before the question is seen: the bench reads it once told
    }
    // Another request (on Windows, another thread) may have come in between: decide again.
    if (askedAtMs.compare_exchange_weak(asked, next)) {
      asks.fetch_add(1);
      return;
    }
  }
}

const char* StopRequests::TakeNoteKey() {
  const std::uint32_t now = asks.load();
  if (now == told) {
    return nullptr;
  }
  told = now;
  return bench.load() ? KEY_BENCH_ENDS_AFTER_RECEIVER : KEY_STOP_ASKS;
}

StopRequests& FlashStopRequests() {
  static StopRequests requests(FlashStopFlag());
  return requests;
}

void HandleStopRequests(int closedExitCode) {
  StopRequests& requests = FlashStopRequests();
  requests.SetCanAsk(StandardInputAndErrorAreTerminal());
  CallOnStopRequest(&OnStopRequest, &requests, closedExitCode);
}
