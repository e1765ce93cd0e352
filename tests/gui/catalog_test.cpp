// Without a catalog beside the program every catalog text is blank, while the About item and
// box keep their fixed texts; a catalog in the current directory alone does not count.
#include <algorithm>

#include "gui_scenario.h"
#include "tools/devsim/devsim_harness.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"
#include "window_facts.h"

namespace gui_test {
namespace {

struct CatalogCase {
  const char* name;
  bool catalogInCurrentDirectory;
};

const CatalogCase CASES[] = {
    {"NoCatalogAnywhere", false},
    {"CatalogOnlyInTheCurrentDirectory", true},
};

class NoCatalog : public GuiScenario, public ::testing::WithParamInterface<CatalogCase> {};

TEST_P(NoCatalog, TextsAreBlankButTheAboutTextsStay) {
  Installation noCatalog;
  noCatalog.catalog = false;
  Install(noCatalog);
  std::string currentDirectory;
  if (GetParam().catalogInCurrentDirectory) {
    currentDirectory = devsim_test::MakeTempDirectory();
    extraDirectories.push_back(currentDirectory);
    ASSERT_TRUE(CopyFileA(BinFile("lang.ini").c_str(),
                          devsim_test::JoinPath(currentDirectory, "lang.ini").c_str(), FALSE));
  }
  StartSimulator();
  Launch(currentDirectory);
  // A few polls have written the status line.
  ASSERT_TRUE(gui::WaitUntil([&] { return simulator->ProbeLog().size() >= 2; }, 5000, 20));
  ASSERT_TRUE(gui::Answers(main)) << "the poll's tick has not returned";

  EXPECT_EQ(gui::Text(main), "");
  for (int id : {gui::ID_CLOSE_BUTTON, gui::ID_UPDATE_BUTTON, gui::ID_STATUS_LINE,
                 gui::ID_NOTE_LINE, gui::ID_RESULT_LINE}) {
    EXPECT_EQ(Item(id), "") << "control " << id;
  }

  gui::WindowFacts facts;
  std::string error;
  ASSERT_TRUE(
      gui::ReadWindowFacts(main, BinFile(gui::HOOK_LIBRARY_FILE), ProgramDirectory(), facts, error))
      << error;
  EXPECT_TRUE(std::any_of(facts.systemMenu.begin(), facts.systemMenu.end(),
                          [](const gui::MenuItem& item) {
                            return !item.separator && item.id == gui::SYSTEM_COMMAND_ABOUT &&
                                   item.text == "&About ...";
                          }))
      << gui::DescribeMenu(facts.systemMenu);

  std::vector<std::string> texts;
  HWND box = OpenAboutBox(&texts);
  ASSERT_NE(box, nullptr);
  SaveShot("blank");
  AnswerBox(box, IDOK);
}

INSTANTIATE_TEST_SUITE_P(Table, NoCatalog, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<CatalogCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gui_test
