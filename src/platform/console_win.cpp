#include <windows.h>

#include <atomic>

#include "platform/console.h"

namespace {

constexpr int DEFAULT_COLUMNS = 80;

std::atomic<std::atomic<bool>*> interruptFlag{nullptr};

BOOL WINAPI OnControlEvent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
    return FALSE;
  }
  std::atomic<bool>* flag = interruptFlag.load();
  // Already raised once: let the default handler end the process.
  if (flag == nullptr || flag->exchange(true, std::memory_order_acq_rel)) {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

bool StandardOutputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

int TerminalColumns() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
    return DEFAULT_COLUMNS;
  }
  const int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? columns : DEFAULT_COLUMNS;
}

std::uint64_t MonotonicMilliseconds() {
  return GetTickCount64();
}

void RaiseFlagOnInterrupt(std::atomic<bool>* flag) {
  interruptFlag.store(flag);
  SetConsoleCtrlHandler(OnControlEvent, TRUE);
}

// Windows has no SIGPIPE: a write to a closed pipe simply fails.
void SurviveClosedOutput() {}
