// The file dialog the update button opens: an open dialog with the platform's own title, the
// update files' entry preselected over "all files", and no read-only check box.
#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

constexpr int ID_FILE_TYPES = 1136;     // the dialog's file-type box (cmb1)
constexpr int ID_READ_ONLY_BOX = 1040;  // its read-only check box (chx1)

// The entries of a combo box of another process. The text is asked for in UTF-16, which is
// how the box keeps it and how the message is carried across.
std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> entries;
  const std::optional<LRESULT> count = gui::SendWithTimeout(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; count && i < *count; ++i) {
    wchar_t text[256] = {};
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text),
                        SMTO_ABORTIFHUNG, gui::SEND_TIMEOUT_MS, &ignored);
    std::string entry;
    for (const wchar_t* c = text; *c != 0; ++c) {
      entry.push_back(*c < 0x80 ? static_cast<char>(*c) : '?');
    }
    entries.push_back(entry);
  }
  return entries;
}

class FileDialog : public GuiScenario {};

TEST_F(FileDialog, OffersUpdateFilesFirstThenAllFiles) {
  Install();
  StartSimulator();
  Launch();
  ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
  HWND dialog = AwaitFileDialog();
  ASSERT_NE(dialog, nullptr);

  EXPECT_EQ(gui::Text(dialog), "Open") << "the platform's default title";
  EXPECT_FALSE(gui::Enabled(main)) << "the main window waits behind its dialog";
  HWND types = gui::Item(dialog, ID_FILE_TYPES);
  ASSERT_NE(types, nullptr) << Windows();
  EXPECT_EQ(ComboEntries(types), (std::vector<std::string>{"(*.osv,*.OSV) ", " All File(*.*)"}));
  EXPECT_EQ(gui::SendWithTimeout(types, CB_GETCURSEL, 0, 0), std::optional<LRESULT>(0));
  HWND readOnly = gui::Item(dialog, ID_READ_ONLY_BOX);
  EXPECT_TRUE(readOnly == nullptr || !gui::Visible(readOnly)) << "no read-only check box";

  ASSERT_TRUE(gui::CancelFileDialog(dialog));
  ExpectBoxAndClose(AwaitMessageBox(), Message(KEY_NO_FILE));
}

}  // namespace
}  // namespace gui_test
