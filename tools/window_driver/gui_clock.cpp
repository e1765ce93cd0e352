#include "gui_clock.h"

#include <windows.h>

#include "tools/devsim/devsim_sync.h"

namespace gui {

std::uint64_t NowMs() {
  // The simulator's own clock, so that its probe log's stamps compare.
  return devsim::NowMicros() / 1000;
}

void SleepMs(unsigned ms) {
  Sleep(ms);
}

bool WaitUntil(const std::function<bool()>& condition, unsigned timeoutMs, unsigned pollMs) {
  const std::uint64_t deadline = NowMs() + timeoutMs;
  for (;;) {
    if (condition()) {
      return true;
    }
    if (NowMs() >= deadline) {
      return condition();
    }
    SleepMs(pollMs);
  }
}

bool WaitUntilSteady(const std::function<bool()>& condition, unsigned steadyMs, unsigned timeoutMs,
                     unsigned pollMs) {
  const std::uint64_t deadline = NowMs() + timeoutMs;
  bool holding = false;
  std::uint64_t since = 0;
  for (;;) {
    const bool holds = condition();
    const std::uint64_t now = NowMs();
    if (holds && !holding) {
      since = now;
    }
    holding = holds;
    if (holding && now - since >= steadyMs) {
      return true;
    }
    if (now >= deadline) {
      return false;
    }
    SleepMs(pollMs);
  }
}

}  // namespace gui
