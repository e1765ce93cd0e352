// The window thread's wait for the worker serves the worker's sent messages until the worker
// has ended, also when the wait itself fails: leaving early and joining would leave the two
// threads waiting on each other.
#include <windows.h>

#include <gtest/gtest.h>

#include <process.h>

#include <atomic>
#include <string>

#include "app/transfer_wait.h"

namespace {

constexpr UINT WM_WORKER_PROGRESS = WM_APP + 7;
constexpr int SENDS = 3;
// A send left unanswered this long counts as the deadlock it would be without the limit.
constexpr UINT SEND_LIMIT_MS = 3000;
constexpr DWORD CONDITION_LIMIT_MS = 10000;

// The worker's stand-in: sends its progress to the window, each send waiting for the answer.
struct Sender {
  HWND window = nullptr;
  std::atomic<int> answered{0};
  std::atomic<int> unanswered{0};
};

unsigned __stdcall SendProgress(void* raw) {
  auto* sender = static_cast<Sender*>(raw);
  for (int i = 0; i < SENDS; ++i) {
    DWORD_PTR result = 0;
    if (SendMessageTimeoutA(sender->window, WM_WORKER_PROGRESS, static_cast<WPARAM>(i), 0,
                            SMTO_NORMAL, SEND_LIMIT_MS, &result) != 0) {
      ++sender->answered;
    } else {
      ++sender->unanswered;
    }
  }
  return 0;
}

HANDLE waitedThread = nullptr;
int failuresLeft = 0;  // negative: every wait fails
int waitCalls = 0;

// Fails the way a broken wait would, at the worst moment: while a send waits for this thread
// (or once the thread has ended, when nothing can be pending any more).
DWORD WINAPI FailingWait(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                         DWORD wakeMask) {
  ++waitCalls;
  if (failuresLeft == 0) {
    return MsgWaitForMultipleObjects(count, handles, waitAll, milliseconds, wakeMask);
  }
  if (failuresLeft > 0) {
    --failuresLeft;
  }
  const DWORD until = GetTickCount() + CONDITION_LIMIT_MS;
  while ((HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0 &&
         WaitForSingleObject(waitedThread, 0) != WAIT_OBJECT_0 &&
         static_cast<LONG>(until - GetTickCount()) > 0) {
    SwitchToThread();
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

LRESULT CALLBACK ProgressWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_WORKER_PROGRESS) {
    return 1;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(TransferWait, AFailingWaitStillServesTheWorkerUntilItHasEnded) {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = ProgressWindow;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "OsvaneTransferWaitTest";
  RegisterClassA(&windowClass);

  const struct {
    const char* name;
    int failures;  // negative: all of them
    DWORD turnMs;
  } cases[] = {
      {"every wait fails", -1, 20},
      {"the first wait fails, with no turn limit", 1, INFINITE},
      {"two waits fail, with turns", 2, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = CreateWindowA(windowClass.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                windowClass.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    Sender sender;
    sender.window = window;
    failuresLeft = c.failures;
    waitCalls = 0;
    int turns = 0;
    const uintptr_t started = _beginthreadex(nullptr, 0, SendProgress, &sender, 0, nullptr);
    ASSERT_NE(started, 0u);
    waitedThread = reinterpret_cast<HANDLE>(started);

    WaitForThreadServingSentMessages(
        waitedThread, c.turnMs, [&] { ++turns; }, FailingWait);

    EXPECT_EQ(WaitForSingleObject(waitedThread, 0), static_cast<DWORD>(WAIT_OBJECT_0))
        << "the wait left while the worker runs";
    WaitForSingleObject(waitedThread, INFINITE);
    EXPECT_EQ(sender.answered.load(), SENDS);
    EXPECT_EQ(sender.unanswered.load(), 0) << "a send was left waiting on the waiting thread";
    // Every turn, failed or not, runs what the caller repeats (the cancel of a blocked write).
    EXPECT_EQ(turns, waitCalls);
    CloseHandle(waitedThread);
    waitedThread = nullptr;
    DestroyWindow(window);
  }
}

}  // namespace
