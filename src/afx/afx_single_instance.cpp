#include "afx/afx_single_instance.h"

#include "afx/afx_pointer_from_integer.h"

namespace {

// How often a later process looks again for the first one's window.
constexpr DWORD LOOK_AGAIN_MS = 20;

bool ProcessHasEnded(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
  if (process == nullptr) {
    return GetLastError() == ERROR_INVALID_PARAMETER;  // no such process any more
  }
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Restores `window` when it is minimised and brings it, or the box it has open in front, to
// the foreground. Asynchronous to the window's own thread: a busy window cannot hold us.
void BringToFront(HWND window) {
  if (IsIconic(window)) {
    ShowWindowAsync(window, SW_RESTORE);
  }
  // A box or dialog open over the window is what the user must see and answer.
  SetForegroundWindow(GetLastActivePopup(window));
}

}  // namespace

// The object's contents: who claimed it, and its window once it has one. 32-bit values,
// changed only with interlocked operations; window handles fit in 32 bits on every Windows.
struct CSingleInstance::Shared {
  volatile LONG processId;
  volatile LONG window;
};

CSingleInstance::~CSingleInstance() {
  if (shared != nullptr) {
    UnmapViewOfFile(shared);
  }
  if (mapping != nullptr) {
    CloseHandle(mapping);
  }
}

bool CSingleInstance::Claim() {
  mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(Shared), name);
  const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
  if (mapping != nullptr) {
    shared = static_cast<Shared*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, sizeof(Shared)));
  }
  if (shared == nullptr) {
    return true;  // no shared object to be had: this process shows its window regardless
  }
  if (!existed) {
    // The object dies with its last handle, so a process that ends, however it ends, leaves
    // nothing that holds up the next start.
    InterlockedExchange(&shared->processId, static_cast<LONG>(GetCurrentProcessId()));
  }
  return !existed;
}

bool CSingleInstance::ClaimOrActivateOther(DWORD waitMs) {
  if (Claim()) {
    return true;
  }
  return !ActivateOther(waitMs);
}

bool CSingleInstance::ActivateOther(DWORD waitMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    const LONG owner = shared->processId;
    HWND window = PointerFromInteger<HWND>(static_cast<LONG_PTR>(shared->window));
    DWORD windowProcess = 0;
    if (window != nullptr && IsWindow(window) &&
        GetWindowThreadProcessId(window, &windowProcess) != 0 &&
        windowProcess == static_cast<DWORD>(owner)) {
      BringToFront(window);
      return true;
    }
    // The claim is taken over from a process that ended before it had a window; only one
    // of several that see it at once wins it, the others look again. (No owner yet: the
    // first is between creating the object and writing its id.)
    if (owner != 0 && ProcessHasEnded(static_cast<DWORD>(owner)) &&
        InterlockedCompareExchange(&shared->processId, static_cast<LONG>(GetCurrentProcessId()),
                                   owner) == owner) {
      InterlockedExchange(&shared->window, 0);
      return false;
    }
    if (GetTickCount() - start >= waitMs) {
      return true;  // the other runs, but shows no window in time: one window all the same
    }
    Sleep(LOOK_AGAIN_MS);
  }
}

void CSingleInstance::Announce(HWND window) {
  if (shared != nullptr) {
    InterlockedExchange(&shared->window, static_cast<LONG>(reinterpret_cast<LONG_PTR>(window)));
  }
}
