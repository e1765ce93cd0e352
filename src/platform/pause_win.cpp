#include <windows.h>
// mmsystem.h needs the types of windows.h.
#include <mmsystem.h>

#include "platform/pause.h"

void PauseMilliseconds(std::uint32_t milliseconds) {
  Sleep(milliseconds);
}

FineTimerResolution::FineTimerResolution() : raised(timeBeginPeriod(1) == TIMERR_NOERROR) {}

FineTimerResolution::~FineTimerResolution() {
  if (raised) {
    timeEndPeriod(1);
  }
}
