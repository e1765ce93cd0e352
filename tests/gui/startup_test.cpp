// The window as it opens: texts from the catalog, geometry and styles, the keyboard, and the
// About item of the system menu.
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"
#include "window_facts.h"

namespace gui_test {
namespace {

class Startup : public LaunchedScenario {
 protected:
  gui::WindowFacts Facts() {
    gui::WindowFacts facts;
    std::string error;
    EXPECT_TRUE(gui::ReadWindowFacts(main, BinFile(gui::HOOK_LIBRARY_FILE), ProgramDirectory(),
                                     facts, error))
        << error;
    return facts;
  }
};

TEST_F(Startup, ShowsTheCatalogTextsInACentredFixedDialog) {
  EXPECT_EQ(gui::Text(main), Catalog(SECTION_TITLE, KEY_WINDOW_CAPTION));
  EXPECT_EQ(Item(gui::ID_CLOSE_BUTTON), Catalog(SECTION_CONTROL, KEY_CLOSE_BUTTON));
  EXPECT_EQ(Item(gui::ID_UPDATE_BUTTON), Catalog(SECTION_CONTROL, KEY_UPDATE_BUTTON));
  EXPECT_TRUE(AwaitStatusLine(true));
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), "");
  EXPECT_EQ(Item(gui::ID_RESULT_LINE), "");
  EXPECT_EQ(gui::ProgressPosition(main), 0);
  EXPECT_TRUE(gui::Enabled(ItemWindow(gui::ID_UPDATE_BUTTON)));
  EXPECT_EQ(gui::ClassName(ItemWindow(gui::ID_PROGRESS_BAR)), gui::PROGRESS_CLASS);
  EXPECT_EQ(gui::AwaitFocus(main), ItemWindow(gui::ID_CLOSE_BUTTON)) << Windows();

  const LONG style = gui::Style(main);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_FALSE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  EXPECT_TRUE(gui::ExStyle(main) & WS_EX_APPWINDOW);
  EXPECT_EQ(gui::QueryEndSession(main), std::optional<bool>(true)) << "no transfer to protect";

  const RECT window = gui::WindowRect(main);
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_NEAR((window.left + window.right) / 2.0, screenWidth / 2.0, 3.0)
      << "window " << window.left << ".." << window.right << " on a screen " << screenWidth
      << " wide";
  EXPECT_NEAR((window.top + window.bottom) / 2.0, screenHeight / 2.0, 3.0)
      << "window " << window.top << ".." << window.bottom << " on a screen " << screenHeight
      << " high";

  gui::WindowFacts facts = Facts();
  EXPECT_NEAR(facts.clientWidthUnits, 228, 1);
  EXPECT_NEAR(facts.clientHeightUnits, 146, 1);
  SaveShot("start");
}

TEST_F(Startup, TabMovesBetweenTheButtonsAndEnterCloses) {
  HWND close = ItemWindow(gui::ID_CLOSE_BUTTON);
  HWND update = ItemWindow(gui::ID_UPDATE_BUTTON);
  ASSERT_EQ(gui::AwaitFocus(main), close) << Windows();
  // Forward twice: to the update button, then round to Close again.
  for (HWND expected : {update, close}) {
    ASSERT_TRUE(gui::PostKeyToFocus(main, VK_TAB));
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(main) == expected; }, 2000))
        << "focus on id " << gui::ControlId(gui::FocusOf(main)) << ", expected "
        << gui::ControlId(expected);
  }
  ASSERT_TRUE(gui::PostKeyToFocus(main, VK_RETURN));
  const std::uint64_t pressed = gui::NowMs();
  std::optional<DWORD> code = app.WaitExit(5000);
  std::printf("exited %llu ms after Enter\n",
              static_cast<unsigned long long>(gui::NowMs() - pressed));
  ASSERT_TRUE(code.has_value()) << "Enter on Close did not end the program\n" << Windows();
  EXPECT_EQ(*code, 0u);
  EXPECT_TRUE(gui::FindFileDialog(app.Id()) == nullptr);
}

struct CloseWay {
  const char* name;
  bool (*close)(HWND main);
};

const CloseWay CLOSE_WAYS[] = {
    {"CloseButton", [](HWND main) { return gui::ClickButton(main, IDCANCEL); }},
    {"WmClose", [](HWND main) { return gui::PostClose(main); }},
    {"ScClose", [](HWND main) { return gui::PostSystemCommand(main, SC_CLOSE); }},
    {"Escape", [](HWND main) { return gui::PostKeyToFocus(main, VK_ESCAPE); }},
};

class IdleClose : public Startup, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(IdleClose, EndsTheProgramWithoutAsking) {
  ASSERT_TRUE(GetParam().close(main));
  const std::uint64_t asked = gui::NowMs();
  std::optional<DWORD> code = app.WaitExit(5000);
  ASSERT_TRUE(code.has_value()) << "still running\n" << Windows();
  const std::uint64_t closingMs = gui::NowMs() - asked;
  std::printf("closed %llu ms after the request\n", static_cast<unsigned long long>(closingMs));
  RecordProperty("closing_ms", static_cast<int>(closingMs));
  EXPECT_EQ(*code, 0u);
  // Nothing of ours is waited for (a display without a window manager adds Wine's 2 s).
  EXPECT_LT(closingMs, 1500u);
}

INSTANTIATE_TEST_SUITE_P(Table, IdleClose, ::testing::ValuesIn(CLOSE_WAYS),
                         [](const ::testing::TestParamInfo<CloseWay>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(Startup, SystemMenuOpensTheAboutBox) {
  std::vector<gui::MenuItem> menu = Facts().systemMenu;
  ASSERT_GE(menu.size(), 2u);
  std::size_t about = 0;
  while (about < menu.size() && (menu[about].separator || menu[about].id != 0x10)) {
    ++about;
  }
  ASSERT_LT(about, menu.size()) << "no item with command 0x10";
  EXPECT_EQ(menu[about].text, "&About ...");
  ASSERT_GT(about, 0u);
  EXPECT_TRUE(menu[about - 1].separator) << "the About item follows a separator";

  std::vector<std::string> texts;
  HWND box = OpenAboutBox(&texts);
  ASSERT_NE(box, nullptr);
  EXPECT_GE(std::count_if(texts.begin(), texts.end(),
                          [](const std::string& text) { return text.size() > 10; }),
            2)
      << "the version line and a notice";
  EXPECT_NE(gui::Item(box, IDOK), nullptr);
  SaveShot("about", box);
  AnswerBox(box, IDOK);
  EXPECT_TRUE(app.Running());
  EXPECT_EQ(gui::FindMainWindow(app.Id()), main);
}

TEST_F(Startup, OneIconServesTheWindowTheTaskbarAndTheMinimisedPicture) {
  const gui::WindowFacts facts = Facts();
  EXPECT_NE(facts.resourceIcon, 0u) << "icon resource 5";
  EXPECT_EQ(facts.bigIcon, facts.resourceIcon);
  EXPECT_EQ(facts.smallIcon, facts.resourceIcon);
  EXPECT_EQ(facts.dragIcon, facts.resourceIcon) << "the picture dragged while minimised";

  // Minimised by other means than a box in its caption, it paints and comes back whole.
  // Without a window manager on the display, Wine restores a minimised window a few
  // milliseconds later from the X window's state, so the minimised state is looked for at
  // once and often, and asked for again until it has been seen.
  const std::uint64_t retryMs = 200;
  std::uint64_t nextRequestMs = 0;
  const bool minimised = gui::WaitUntil(
      [&] {
        if (IsIconic(main) != FALSE) {
          return true;
        }
        if (gui::NowMs() >= nextRequestMs) {
          nextRequestMs = gui::NowMs() + retryMs;
          ShowWindowAsync(main, SW_MINIMIZE);
        }
        return false;
      },
      WINDOW_TIMEOUT_MS, 1);
  ASSERT_TRUE(minimised);
  // Its paint, with the icon drawn in the middle, has run.
  EXPECT_TRUE(gui::WaitUntil([&] { return gui::Answers(main) && !gui::PaintPending(main); },
                             WINDOW_TIMEOUT_MS));
  EXPECT_TRUE(app.Running());
  ASSERT_TRUE(ShowWindowAsync(main, SW_RESTORE));
  ASSERT_TRUE(gui::WaitUntil([&] { return IsIconic(main) == FALSE; }, WINDOW_TIMEOUT_MS));
  EXPECT_EQ(Item(gui::ID_UPDATE_BUTTON), Catalog(SECTION_CONTROL, KEY_UPDATE_BUTTON));
}

}  // namespace
}  // namespace gui_test
