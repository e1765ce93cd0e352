#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

#include "platform/console.h"

namespace {

constexpr int DEFAULT_COLUMNS = 80;

// How long a closing console waits for the program to stop and print its last line; the
// system itself ends the process about 5 s after the event.
constexpr DWORD CLOSE_GRACE_MS = 3000;

std::atomic<StopRequestHandler> stopHandler{nullptr};
std::atomic<void*> stopContext{nullptr};
std::atomic<int> exitCodeOnClose{1};
std::atomic<bool> stopCame{false};

// Runs on a thread of its own that the system starts for each event.
BOOL WINAPI OnControlEvent(DWORD event) {
  stopCame.store(true);
  const StopRequestHandler handler = stopHandler.load();
  if (handler != nullptr) {
    handler(event == CTRL_C_EVENT ? StopRequestKind::Interrupt : StopRequestKind::Other,
            stopContext.load());
  }
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    return TRUE;  // handled: the default handler would end the process with success
  }
  // The console is going away and the process with it once this returns: the main thread
  // normally ends it first, with the transfer's own last line and exit code.
  Sleep(CLOSE_GRACE_MS);
  ExitProcess(static_cast<UINT>(exitCodeOnClose.load()));
}

}  // namespace

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

bool StandardInputAndErrorAreTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
         GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    return DEFAULT_COLUMNS;
  }
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : DEFAULT_COLUMNS;
}

int TerminalColumnsOf(std::FILE* stream) {
  const int descriptor = _fileno(stream);
  if (descriptor < 0) {
    return 0;
  }
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) {
    return 0;  // a file or a pipe
  }
  return info.dwSize.X > 0 ? info.dwSize.X : DEFAULT_COLUMNS;
}

std::uint64_t MonotonicMilliseconds() {
  return GetTickCount64();
}

void CallOnStopRequest(StopRequestHandler handler, void* context, int closedExitCode) {
  exitCodeOnClose.store(closedExitCode);
  stopContext.store(context);
  stopHandler.store(handler);
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

// Windows has no SIGPIPE or SIGXFSZ: a write that cannot be done simply fails.
void SurviveFailedOutput() {}

void RestoreUsualSignals() {
  SetConsoleCtrlHandler(OnControlEvent, FALSE);
  stopHandler.store(nullptr);
  if (stopCame.load()) {
    ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));  // as the system's own handler ends it
  }
}
