// The driver reads a message box whole even when it looks the moment the box appears: a box
// is visible, and answers messages, a little before its picture reaches the screen, and under
// load that moment can last. Read then, its icon shows as none.
#include <atomic>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/message_box.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

constexpr const char* LATE_CAPTION = "Late box";
constexpr const char* LATE_TEXT = "Painted late.";
constexpr unsigned LATE_PAINT_MS = 1500;

// A standard message box of the driver's own process, on a thread of its own, whose first
// paint comes LATE_PAINT_MS late while the thread goes on answering sent messages: the
// state a starved program's box is in for a moment.
class LatePaintedBox {
 public:
  LatePaintedBox() : thread(CreateThread(nullptr, 0, Run, this, 0, nullptr)) {}
  ~LatePaintedBox() {
    gui::WaitUntil(
        [&] {
          HWND box = Find();
          if (box != nullptr) {
            PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
          }
          return finished.load();
        },
        BOX_TIMEOUT_MS, 20);
    if (thread != nullptr) {
      WaitForSingleObject(thread, BOX_TIMEOUT_MS);
      CloseHandle(thread);
    }
  }

  static HWND Find() {
    std::vector<HWND> boxes = gui::FindMessageBoxes(GetCurrentProcessId(), LATE_CAPTION);
    return boxes.empty() ? nullptr : boxes.front();
  }

 private:
  static DWORD WINAPI Run(void* self) {
    HHOOK hook = SetWindowsHookExA(WH_CBT, CatchBox, nullptr, GetCurrentThreadId());
    MessageBoxA(nullptr, LATE_TEXT, LATE_CAPTION, MB_OK | MB_ICONEXCLAMATION);
    UnhookWindowsHookEx(hook);
    static_cast<LatePaintedBox*>(self)->finished = true;
    return 0;
  }

  // The box is the first top-level window the call creates: its window procedure is wrapped.
  static LRESULT CALLBACK CatchBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && boxProcedure == nullptr &&
        (reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs->style & WS_CHILD) == 0) {
      boxProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
          reinterpret_cast<HWND>(wParam), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LateBox)));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }

  // Holds the first paint back, and with it its controls' paints, serving sent messages only.
  static LRESULT CALLBACK LateBox(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT && !painted) {
      painted = true;
      const std::uint64_t until = gui::NowMs() + LATE_PAINT_MS;
      for (std::uint64_t now = gui::NowMs(); now < until; now = gui::NowMs()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(until - now),
                                  QS_SENDMESSAGE);
        MSG pending;
        PeekMessageA(&pending, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
      }
    }
    return CallWindowProcA(boxProcedure, window, message, wParam, lParam);
  }

  static inline WNDPROC boxProcedure = nullptr;
  static inline bool painted = false;
  std::atomic<bool> finished{false};
  HANDLE thread;
};

TEST(BoxReading, ABoxPaintedLateReadsWhole) {
  LatePaintedBox late;
  HWND box = nullptr;
  ASSERT_TRUE(
      gui::WaitUntil([&] { return (box = LatePaintedBox::Find()) != nullptr; }, BOX_TIMEOUT_MS, 0));
  // The fault the wait is there for: read at once, the box has no icon yet.
  EXPECT_EQ(gui::ShownIcon(box), gui::BoxIcon::None) << "the box was not held back";

  const std::uint64_t found = gui::NowMs();
  const gui::MessageBoxView view = gui::ReadMessageBox(box);
  EXPECT_TRUE(view.complete);
  EXPECT_GE(gui::NowMs() - found, LATE_PAINT_MS / 2) << "read before its paint";
  EXPECT_EQ(view.caption, LATE_CAPTION);
  EXPECT_EQ(view.text, LATE_TEXT);
  EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
  EXPECT_EQ(view.defaultButton, std::optional<int>(IDOK));
  EXPECT_EQ(view.icon, gui::BoxIcon::Exclamation) << gui::IconName(view.icon);
}

// Osvane's own boxes, each looked at without a pause from the moment it shows.
class ProgramBoxReading : public GuiScenario {};

TEST_F(ProgramBoxReading, EachBoxReadsWholeRightAsItAppears) {
  Install();
  StartSimulator();
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string path = PutFile("empty.osv", "");
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    StartUpdate(path);
    // Looked for without a pause, to read it the moment it appears.
    HWND box = AwaitMessageBox(BOX_TIMEOUT_MS, 0);
    ASSERT_NE(box, nullptr);
    const gui::MessageBoxView view = gui::ReadMessageBox(box);
    EXPECT_TRUE(view.complete) << Windows();
    EXPECT_EQ(view.text, Message(KEY_FILE_TOO_SHORT));
    EXPECT_EQ(view.buttons, std::vector<int>{IDOK});
    EXPECT_EQ(view.defaultButton, std::optional<int>(IDOK));
    EXPECT_EQ(gui::ControlId(gui::FocusOf(box)), IDOK);
    EXPECT_EQ(view.icon, gui::BoxIcon::Exclamation) << gui::IconName(view.icon);
    AnswerBox(box, IDOK);
  }
}

}  // namespace
}  // namespace gui_test
