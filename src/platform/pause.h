// Short pauses between write attempts.
#ifndef OSVANE_PLATFORM_PAUSE_H
#define OSVANE_PLATFORM_PAUSE_H

#include <cstdint>

void PauseMilliseconds(std::uint32_t milliseconds);

// Raises the system timer resolution to 1 ms while it lives, so that a pause of 1 ms lasts
// about 1 ms and not one default scheduler tick. A no-op where pauses are already precise.
class FineTimerResolution {
 public:
  FineTimerResolution();
  ~FineTimerResolution();
  FineTimerResolution(const FineTimerResolution&) = delete;
  FineTimerResolution& operator=(const FineTimerResolution&) = delete;

 private:
  bool raised;
};

#endif
