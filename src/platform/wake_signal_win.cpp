#include <windows.h>

#include "platform/wake_signal.h"

namespace {

// The step of a wait without an event.
constexpr DWORD STEP_MS = 20;

}  // namespace

// An auto-reset event: the wait that it ends lowers it.
WakeSignal::WakeSignal() : native(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

WakeSignal::~WakeSignal() {
  if (native != nullptr) {
    CloseHandle(static_cast<HANDLE>(native));
  }
}

void WakeSignal::Raise() {
  if (native != nullptr) {
    SetEvent(static_cast<HANDLE>(native));
  }
}

bool WakeSignal::Wait(std::uint32_t milliseconds) {
  if (native == nullptr) {
    Sleep(milliseconds < STEP_MS ? milliseconds : STEP_MS);
    return false;
  }
  // FOREVER is INFINITE.
  return WaitForSingleObject(static_cast<HANDLE>(native), milliseconds) == WAIT_OBJECT_0;
}
