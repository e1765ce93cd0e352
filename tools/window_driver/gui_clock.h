// Time for the GUI driver: the same monotonic milliseconds the simulator stamps its probe log
// with, and bounded waits.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_GUI_CLOCK_H
#define OSVANE_TOOLS_WINDOW_DRIVER_GUI_CLOCK_H

#include <cstdint>
#include <functional>

namespace gui {

std::uint64_t NowMs();
void SleepMs(unsigned ms);

// Checks `condition` every `pollMs` until it holds (true) or `timeoutMs` has passed (false).
// The condition is checked once more at the deadline, so a slow poll cannot miss it.
bool WaitUntil(const std::function<bool()>& condition, unsigned timeoutMs, unsigned pollMs = 5);

// Like WaitUntil, for a state that may flicker while it settles: the condition must hold on
// every check for `steadyMs` in a row.
bool WaitUntilSteady(const std::function<bool()>& condition, unsigned steadyMs, unsigned timeoutMs,
                     unsigned pollMs = 5);

}  // namespace gui

#endif
