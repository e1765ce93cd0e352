// An update file whose name lies outside the system's ANSI code page, chosen through the
// real file dialog: the window opens it by its UTF-16 name, sends it whole, and judges it on
// its content like any other file.
#include <string>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/wide_text.h"
#include "tools/window_driver/window_query.h"
#include "update_file.h"

namespace gui_test {
namespace {

// True when the ANSI code page has no exact form of `text`: an ANSI program would get '?'.
bool LostInTheAnsiCodePage(const std::wstring& text) {
  BOOL usedDefault = FALSE;
  char ansi[512];
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.c_str(), -1, ansi, sizeof ansi, nullptr,
                      &usedDefault);
  return usedDefault != FALSE;
}

class WidePath : public LaunchedScenario {
 protected:
  // Puts `bytes` into the program's directory under the wide name; returns the full path.
  std::wstring PutWideFile(const std::string& bytes) {
    const std::wstring path = gui::FromCodePage(CP_ACP, directory) + L"\\" + gui::WIDE_FILE_NAME;
    EXPECT_TRUE(gui::WriteWideNamedFile(path, bytes)) << "error " << GetLastError();
    return path;
  }

  // Presses the update button and types `path` into the file dialog in UTF-16.
  void ChooseInTheDialog(const std::wstring& path) {
    ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
    HWND dialog = AwaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    HWND nameBox = gui::Item(dialog, gui::ID_FILE_NAME);
    ASSERT_NE(nameBox, nullptr) << Windows();
    DWORD_PTR ignored = 0;
    ASSERT_NE(SendMessageTimeoutW(nameBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()),
                                  SMTO_ABORTIFHUNG, gui::SEND_TIMEOUT_MS, &ignored),
              0);
    ASSERT_TRUE(gui::ClickButton(dialog, IDOK));
    ASSERT_TRUE(AwaitGone(dialog, WINDOW_TIMEOUT_MS)) << "the file dialog stays\n" << Windows();
  }
};

TEST_F(WidePath, AFileNamedOutsideTheCodePageIsSentByteExact) {
  ASSERT_TRUE(LostInTheAnsiCodePage(gui::WIDE_FILE_NAME))
      << "the locale's code page holds the name";
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 300 * 1024 + 5});
  const std::wstring path = PutWideFile(file);
  ChooseInTheDialog(path);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_EFLASH));
  ASSERT_TRUE(simulator->WaitIdle());
  EXPECT_TRUE(simulator->Record() == gui::ExpectedStream(file))
      << "record has " << simulator->Record().size() << " of " << gui::ExpectedStream(file).size()
      << " bytes";
  SaveShot("complete");
}

TEST_F(WidePath, AWideNamedFileIsJudgedOnItsContent) {
  // The file opens, so the refusal is the one of its first byte, not "no file".
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::wstring path = PutWideFile(gui::MakeUpdateFile({'#', 1, 1, 0, 1024 + 4096}));
  ChooseInTheDialog(path);
  ASSERT_FALSE(HasFatalFailure());
  ExpectBoxAndClose(AwaitMessageBox(), Message(KEY_FILE_REFUSED));
  ASSERT_TRUE(simulator->WaitIdle());
  EXPECT_TRUE(simulator->Record().empty());
}

}  // namespace
}  // namespace gui_test
