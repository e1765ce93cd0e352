#include "gui_clock.h"

#include <windows.h>

namespace gui {

std::uint64_t NowMs() {
  // As devsim computes its stamps, so that both sides compare.
  LARGE_INTEGER frequency;
  LARGE_INTEGER now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  std::uint64_t micros =
      static_cast<std::uint64_t>(now.QuadPart / frequency.QuadPart * 1000000 +
                                 now.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart);
  return micros / 1000;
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

}  // namespace gui
