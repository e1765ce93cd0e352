// One window per session: a second start while a window is open brings that window (or the
// box it has open) to the front, restored if it was minimised, and ends at once without a
// window of its own. A first program that was killed leaves nothing that blocks the next.
#include <cstdio>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

// A window of the driver's own, in front before the second start, on a thread that serves
// its messages (the activation changes send it some).
class OtherWindow {
 public:
  OtherWindow() {
    thread = CreateThread(nullptr, 0, &OtherWindow::ThreadMain, this, 0, nullptr);
    gui::WaitUntil([this] { return window != nullptr || thread == nullptr; }, WINDOW_TIMEOUT_MS);
  }
  ~OtherWindow() {
    if (thread == nullptr) {
      return;
    }
    if (window != nullptr) {
      PostMessageA(window, WM_CLOSE, 0, 0);
    }
    WaitForSingleObject(thread, WINDOW_TIMEOUT_MS);
    CloseHandle(thread);
  }
  OtherWindow(const OtherWindow&) = delete;
  OtherWindow& operator=(const OtherWindow&) = delete;

  HWND Handle() const { return window; }

 private:
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
      PostQuitMessage(0);
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
  }

  static DWORD WINAPI ThreadMain(void* self) {
    static_cast<OtherWindow*>(self)->Run();
    return 0;
  }

  void Run() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &OtherWindow::Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "OsvaneGuiDriverOther";
    RegisterClassA(&windowClass);
    HWND created = CreateWindowExA(0, windowClass.lpszClassName, "Other", WS_OVERLAPPEDWINDOW, 50,
                                   50, 300, 200, nullptr, nullptr, windowClass.hInstance, nullptr);
    ShowWindow(created, SW_SHOW);
    SetForegroundWindow(created);
    window = created;
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
      DispatchMessageA(&message);
    }
  }

  HANDLE thread = nullptr;
  HWND volatile window = nullptr;
};

enum class FirstState { Shown, Minimised, BoxOpen };

struct SecondStartCase {
  const char* name;
  FirstState state;
};

class OneWindow : public LaunchedScenario {};

class SecondStart : public OneWindow, public ::testing::WithParamInterface<SecondStartCase> {};

TEST_P(SecondStart, BringsTheFirstWindowForwardAndEnds) {
  HWND expectedFront = main;
  switch (GetParam().state) {
    case FirstState::Shown:
      break;
    case FirstState::Minimised:
      // Settled first: a window still being shown would come back from it.
      ASSERT_TRUE(gui::AwaitDialogReady(main)) << Windows();
      ASSERT_TRUE(ShowWindowAsync(main, SW_MINIMIZE));
      ASSERT_TRUE(gui::WaitUntil([&] { return IsIconic(main) != FALSE; }, WINDOW_TIMEOUT_MS));
      break;
    case FirstState::BoxOpen:
      ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
      HWND dialog = AwaitFileDialog();
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(gui::CancelFileDialog(dialog));
      expectedFront = AwaitMessageBox();
      ASSERT_NE(expectedFront, nullptr);
      ASSERT_TRUE(gui::AwaitDialogReady(expectedFront));
      break;
  }
  OtherWindow other;
  ASSERT_NE(other.Handle(), nullptr);
  ASSERT_TRUE(
      gui::WaitUntil([&] { return GetForegroundWindow() == other.Handle(); }, WINDOW_TIMEOUT_MS))
      << "the driver's window did not come to the front";

  gui::AppProcess second;
  std::string error;
  const std::uint64_t started = gui::NowMs();
  ASSERT_TRUE(second.Launch(ProgramLaunch(), error)) << error;
  bool sawWindow = false;
  gui::WaitUntil(
      [&] {
        sawWindow = sawWindow || !gui::TopLevelWindows(second.Id()).empty();
        return !second.Running();
      },
      WINDOW_TIMEOUT_MS, 1);
  std::optional<DWORD> code = second.WaitExit(0);
  const std::uint64_t lifeMs = gui::NowMs() - started;
  ASSERT_TRUE(code.has_value()) << "the second start still runs after " << WINDOW_TIMEOUT_MS
                                << " ms\n"
                                << gui::DescribeWindows(second.Id());
  std::printf("the second start ended after %llu ms\n", static_cast<unsigned long long>(lifeMs));
  EXPECT_EQ(*code, 0u);
  EXPECT_FALSE(sawWindow) << "the second start showed a window";

  EXPECT_TRUE(gui::WaitUntil(
      [&] { return GetForegroundWindow() == expectedFront && IsIconic(main) == FALSE; },
      WINDOW_TIMEOUT_MS))
      << "in front: " << GetForegroundWindow() << ", expected " << expectedFront
      << "; minimised: " << (IsIconic(main) != FALSE) << "\n"
      << Windows();
  EXPECT_TRUE(app.Running());
  EXPECT_EQ(gui::FindMainWindow(app.Id()), main);
  SaveShot("in-front", expectedFront);
}

const SecondStartCase SECOND_START_CASES[] = {
    {"FirstShown", FirstState::Shown},
    {"FirstMinimised", FirstState::Minimised},
    {"FirstWithABoxOpen", FirstState::BoxOpen},
};

INSTANTIATE_TEST_SUITE_P(Table, SecondStart, ::testing::ValuesIn(SECOND_START_CASES),
                         [](const ::testing::TestParamInfo<SecondStartCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(OneWindow, AKilledFirstLeavesNothingThatBlocksTheNextStart) {
  app.Kill();
  ASSERT_FALSE(app.Running());
  gui::AppProcess next;
  std::string error;
  ASSERT_TRUE(next.Launch(ProgramLaunch(), error)) << error;
  HWND window = nullptr;
  EXPECT_TRUE(gui::WaitUntil(
      [&] {
        window = gui::FindMainWindow(next.Id());
        return window != nullptr || !next.Running();
      },
      WINDOW_TIMEOUT_MS))
      << "no window";
  ASSERT_NE(window, nullptr) << "the next start ended: " << next.WaitExit(0).value_or(259);
  ASSERT_TRUE(gui::ClickButton(window, IDCANCEL));
  EXPECT_EQ(next.WaitExit(WINDOW_TIMEOUT_MS), std::optional<DWORD>(0u));
}

}  // namespace
}  // namespace gui_test
