// A close while a box is open over the window: the About box, the library's box, or both, idle
// and during a transfer. Every box goes with the window, and the program ends; during a
// transfer the close question comes over them first, and "No" leaves them all as they were.
#include <vector>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/message_box.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

struct OpenBoxes {
  const char* name;
  bool duringTransfer;
  bool about;
  bool libraryBox;  // the library taken away, so that the next poll shows its box
};

void PrintTo(const OpenBoxes& c, std::ostream* out) {
  *out << c.name;
}

class BoxOpenAtClose : public GuiScenario, public ::testing::WithParamInterface<OpenBoxes> {
 protected:
  // The program's message box that shows `text`; nullptr (with a failure) when none comes.
  HWND AwaitBoxShowing(const std::string& text) {
    HWND found = nullptr;
    gui::WaitUntil(
        [&] {
          for (HWND box : gui::FindMessageBoxes(app.Id(), BOX_CAPTION)) {
            if (gui::ItemText(box, gui::ID_BOX_TEXT) == text) {
              found = box;
              return true;
            }
          }
          return false;
        },
        BOX_TIMEOUT_MS);
    if (found == nullptr) {
      ADD_FAILURE() << "no box \"" << text << "\"\n" << Windows();
      return nullptr;
    }
    EXPECT_TRUE(gui::AwaitBoxComplete(found)) << Windows();
    return found;
  }

  HWND AwaitCloseQuestion() { return AwaitBoxShowing(Message(KEY_CLOSE_DURING_TRANSFER)); }
};

TEST_P(BoxOpenAtClose, EveryBoxGoesWithTheWindowAndTheProgramEnds) {
  const OpenBoxes& c = GetParam();
  Install();
  StartSimulator(c.duringTransfer ? std::vector<std::string>{"--rate", "full"}
                                  : std::vector<std::string>{});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  if (c.duringTransfer) {
    StartUpdate(PutFile("open.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 12 * 1024 * 1024})));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 1; }, 10000))
        << "the bar does not move\n"
        << Windows();
  }

  std::vector<HWND> open;
  if (c.about) {
    std::vector<std::string> texts;
    HWND about = OpenAboutBox(&texts);
    ASSERT_NE(about, nullptr);
    open.push_back(about);
  }
  if (c.libraryBox) {
    // The library is loaded only for each probe: between two it can go.
    const std::string library = InDirectory("NorvekUSB.dll");
    ASSERT_TRUE(gui::WaitUntil([&] { return DeleteFileA(library.c_str()) != FALSE; }, 5000))
        << "cannot remove the library (error " << GetLastError() << ")";
    HWND box = AwaitBoxShowing(LIBRARY_UNLOADED_TEXT);
    ASSERT_NE(box, nullptr);
    open.push_back(box);
  }
  EXPECT_FALSE(gui::Enabled(main)) << "the window is usable behind its box\n" << Windows();

  // A close sent by another program (the taskbar's, say) reaches the window behind its boxes.
  ASSERT_TRUE(gui::PostClose(main));
  if (c.duringTransfer) {
    ASSERT_EQ(Item(gui::ID_RESULT_LINE), "") << "the transfer ended before the close";
    HWND question = AwaitCloseQuestion();
    ASSERT_NE(question, nullptr);
    AnswerBox(question, IDNO);
    // "No": the transfer, the window and every box stay.
    EXPECT_TRUE(app.Running());
    EXPECT_TRUE(gui::Visible(main)) << Windows();
    for (HWND box : open) {
      EXPECT_TRUE(gui::Exists(box) && gui::Visible(box)) << "a box went with No\n" << Windows();
    }
    ASSERT_EQ(Item(gui::ID_RESULT_LINE), "") << "the transfer ended before the second close";
    ASSERT_TRUE(gui::PostClose(main));
    question = AwaitCloseQuestion();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(gui::ClickButton(question, IDYES));
  }

  const std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
  ASSERT_TRUE(code.has_value()) << "the program stays after its window's close\n" << Windows();
  EXPECT_EQ(*code, 0u);
  if (c.duringTransfer) {
    EXPECT_LT(simulator->Record().size(), 20u + 12 * 1024 * 1024) << "the transfer ran to the end";
  }
}

const OpenBoxes OPEN_BOXES[] = {
    {"AboutIdle", false, true, false},
    {"LibraryBoxOverAboutIdle", false, true, true},
    {"AboutDuringTransfer", true, true, false},
    {"LibraryBoxDuringTransfer", true, false, true},
    {"LibraryBoxOverAboutDuringTransfer", true, true, true},
};

INSTANTIATE_TEST_SUITE_P(Table, BoxOpenAtClose, ::testing::ValuesIn(OPEN_BOXES),
                         [](const ::testing::TestParamInfo<OpenBoxes>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gui_test
