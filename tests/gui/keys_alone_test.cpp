// A whole update with the keyboard alone, as the system's input gives it to the focused window:
// Tab to the update button, Enter, the path typed into the file dialog, the close question
// answered No and later Yes. No mouse, and no message to any control.
#include <windows.h>

#include <string>
#include <vector>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/message_box.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

INPUT Key(WORD virtualKey, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

bool Send(std::vector<INPUT> inputs) {
  return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

bool Press(WORD virtualKey) {
  return Send({Key(virtualKey, false), Key(virtualKey, true)});
}

// `virtualKey` with `modifier` held.
bool Chord(WORD modifier, WORD virtualKey) {
  return Send(
      {Key(modifier, false), Key(virtualKey, false), Key(virtualKey, true), Key(modifier, true)});
}

bool Type(const std::string& text) {
  std::vector<INPUT> inputs;
  for (unsigned char c : text) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wScan = c;
    input.ki.dwFlags = KEYEVENTF_UNICODE;
    inputs.push_back(input);
    input.ki.dwFlags |= KEYEVENTF_KEYUP;
    inputs.push_back(input);
  }
  return Send(inputs);
}

class KeysAlone : public GuiScenario {
 protected:
  // The control of `dialog` that has the focus is `expected` or lies inside it (the file
  // dialog's name box is an edit in a combo box).
  bool AwaitFocusOn(HWND dialog, HWND expected) {
    HWND focus = nullptr;
    if (gui::WaitUntil(
            [&] {
              focus = gui::FocusInside(dialog) ? gui::FocusOf(dialog) : nullptr;
              return focus != nullptr && (focus == expected || IsChild(expected, focus));
            },
            gui::READY_TIMEOUT_MS)) {
      return true;
    }
    ADD_FAILURE() << "the focus is on " << gui::ClassName(focus) << " id " << gui::ControlId(focus)
                  << " \"" << gui::Text(focus) << "\"\n"
                  << Windows();
    return false;
  }

  // Enter on the focused update button, then the path typed into the file dialog and Enter.
  void ChooseByKeys(const std::string& path) {
    ASSERT_TRUE(Press(VK_RETURN));
    HWND dialog = AwaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gui::AwaitDialogReady(dialog)) << Windows();
    ASSERT_TRUE(AwaitFocusOn(dialog, gui::Item(dialog, gui::ID_FILE_NAME)));
    ASSERT_TRUE(Type(path));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ItemText(dialog, gui::ID_FILE_NAME) == path; },
                               WINDOW_TIMEOUT_MS))
        << "the name box shows \"" << gui::ItemText(dialog, gui::ID_FILE_NAME) << "\"";
    ASSERT_TRUE(Press(VK_RETURN));
    ASSERT_TRUE(AwaitGone(dialog, WINDOW_TIMEOUT_MS)) << "the file dialog stays\n" << Windows();
  }

  // The close question, ready for the keyboard with the focus on its default No.
  HWND AwaitQuestion() {
    HWND box = AwaitMessageBox();
    if (box == nullptr) {
      return nullptr;
    }
    EXPECT_TRUE(gui::AwaitBoxComplete(box)) << Windows();
    EXPECT_EQ(gui::ReadMessageBox(box).text, Message(KEY_CLOSE_DURING_TRANSFER));
    EXPECT_TRUE(AwaitFocusOn(box, GetDlgItem(box, IDNO)));
    return box;
  }
};

TEST_F(KeysAlone, TabEnterTheFileDialogAndTheCloseQuestion) {
  Install();
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  HWND closeButton = ItemWindow(gui::ID_CLOSE_BUTTON);
  HWND updateButton = ItemWindow(gui::ID_UPDATE_BUTTON);
  for (HWND button : {closeButton, updateButton}) {
    EXPECT_NE(gui::Style(button) & WS_TABSTOP, 0) << gui::Text(button);
  }
  SetForegroundWindow(main);
  // The window opens on Close; one Tab reaches the update button, which Enter then presses.
  ASSERT_TRUE(AwaitFocusOn(main, closeButton));
  ASSERT_TRUE(Press(VK_TAB));
  ASSERT_TRUE(AwaitFocusOn(main, updateButton));
  EXPECT_EQ(gui::DefaultButton(main), std::optional<int>(gui::ID_UPDATE_BUTTON));

  // 3 MiB at full speed: seconds of transfer to ask in.
  const std::string image = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 3 * 1024 * 1024});
  const std::string file = PutFile("update.osv", image);
  ChooseByKeys(file);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 5; }, 20000)) << Windows();

  // Escape asks; Enter answers the default No, and the transfer goes on to its end.
  ASSERT_TRUE(Press(VK_ESCAPE));
  HWND box = AwaitQuestion();
  ASSERT_NE(box, nullptr);
  const int askedAt = gui::ProgressPosition(main);
  ASSERT_LT(askedAt, 100) << "the transfer ended before the question";
  ASSERT_TRUE(Press(VK_RETURN));
  ASSERT_TRUE(AwaitGone(box)) << Windows();
  ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
  EXPECT_TRUE(simulator->Record() == gui::ExpectedStream(image))
      << "record has " << simulator->Record().size() << " bytes";
  // The focus is back on the update button, which began it.
  ASSERT_TRUE(AwaitFocusOn(main, updateButton));

  // Again, and Alt+F4 asks; Shift+Tab and Enter answer Yes: the transfer stops, the window goes.
  ChooseByKeys(file);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 1; }, 20000)) << Windows();
  ASSERT_TRUE(Chord(VK_MENU, VK_F4));
  box = AwaitQuestion();
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Chord(VK_SHIFT, VK_TAB));
  ASSERT_TRUE(AwaitFocusOn(box, GetDlgItem(box, IDYES)));
  ASSERT_TRUE(Press(VK_RETURN));
  const std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
  ASSERT_TRUE(code.has_value()) << "still open after Yes\n" << Windows();
}

}  // namespace
}  // namespace gui_test
