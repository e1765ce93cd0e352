#include <windows.h>

#include "platform/stay_awake.h"

bool StayAwake::Ask(const char* /*why*/, const std::atomic<bool>* /*stop*/) {
  return true;  // the system grants it per thread, on the transfer's own
}

bool StayAwake::HoldOnThisThread() {
  if (held) {
    return true;
  }
  problem.clear();
  if (SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) == 0) {
    problem =
        "SetThreadExecutionState failed (system error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  held = true;
  return true;
}

void StayAwake::End() {
  if (held) {
    SetThreadExecutionState(ES_CONTINUOUS);
    held = false;
  }
}
