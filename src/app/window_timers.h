// The main window's timers.
#ifndef OSVANE_APP_WINDOW_TIMERS_H
#define OSVANE_APP_WINDOW_TIMERS_H

#include <cstdint>

// The presence poll's timer; the poll itself sets its periods.
constexpr std::uintptr_t PRESENCE_TIMER_ID = 1;

#endif
