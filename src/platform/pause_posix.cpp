#include <cerrno>
#include <ctime>

#include "platform/pause.h"

void PauseMilliseconds(std::uint32_t milliseconds) {
  timespec wanted{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
  timespec left{};
  while (nanosleep(&wanted, &left) != 0 && errno == EINTR) {
    wanted = left;
  }
}

// Sleeps here already last about as long as asked.
FineTimerResolution::FineTimerResolution() : raised(false) {}
FineTimerResolution::~FineTimerResolution() {
  static_cast<void>(raised);
}
