// The transfer on the taskbar button. The Osvane window with a recording button shows what the
// window asks of it: the bar's position only when it changes, the error state after a
// cut-short end, nothing once an update completes, when the next one begins and when the
// window closes. The real button (which under Wine may do nothing) must leave the window
// working.
#include <sstream>
#include <string>
#include <vector>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"
#include "update_file.h"
#include "window_facts.h"

namespace gui_test {
namespace {

constexpr const char* PROGRESS_PREFIX = "progress ";
constexpr const char* FULL_RANGE = "/100";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

bool IsProgress(const std::string& line) {
  return line.rfind(PROGRESS_PREFIX, 0) == 0;
}

int PositionOf(const std::string& line) {
  return std::stoi(line.substr(std::string(PROGRESS_PREFIX).size()));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

// The record with every run of progress lines folded into one "progress" line, after
// checking that the run starts at 0, rises strictly, keeps the range and has no repeat.
std::vector<std::string> Folded(const std::vector<std::string>& lines, int* lastPosition) {
  std::vector<std::string> folded;
  int previous = -1;
  for (const std::string& line : lines) {
    if (!IsProgress(line)) {
      folded.push_back(line);
      previous = -1;
      continue;
    }
    EXPECT_NE(line.find(FULL_RANGE), std::string::npos) << line;
    const int position = PositionOf(line);
    if (previous < 0) {
      EXPECT_EQ(position, 0) << "a transfer's first position";
      folded.push_back("progress");
    } else {
      EXPECT_GT(position, previous) << "a position was shown twice or went back";
    }
    previous = position;
    *lastPosition = position;
  }
  return folded;
}

class Taskbar : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    Installation recording;
    recording.program = "OsvaneTaskbarRecording.exe";
    Install(recording);
    recordPath = InDirectory("taskbar.txt");
    programEnvironment = {{"OSVANE_TASKBAR_RECORD", recordPath}};
  }

  std::vector<std::string> Recorded() const { return Lines(gui::ReadFileText(recordPath)); }

  // An update of `size` bytes that the receiver's unplug cuts short once the bar is at 20.
  void RunCutShortUpdate(std::uint32_t size) {
    StartUpdate(PutFile("cut.osv", gui::MakeUpdateFile({'$', 1, 1, 0, size})));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 20; }, 20000))
        << Windows();
    ASSERT_TRUE(simulator->Detach());
    ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_CUT_SHORT)));
    ASSERT_TRUE(simulator->Attach());
    ASSERT_TRUE(AwaitStatusLine(true));
  }

  void CloseAndAwaitExit() {
    ASSERT_TRUE(gui::ClickButton(main, IDCANCEL));
    std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
    ASSERT_TRUE(code.has_value()) << "still open after Close\n" << Windows();
    EXPECT_EQ(*code, 0u);
  }

  std::string recordPath;
};

TEST_F(Taskbar, CompleteCutShortAndTheNextUpdate) {
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  // 1 MiB in 512 chunks: at most 101 positions may reach the button.
  RunCompleteUpdate(PutFile("whole.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 1024 * 1024})));
  ASSERT_FALSE(HasFailure());
  std::vector<std::string> lines = Recorded();
  std::size_t progressLines = 0;
  for (const std::string& line : lines) {
    progressLines += IsProgress(line) ? 1 : 0;
  }
  EXPECT_LE(progressLines, 101u) << "the button was set on every chunk";
  int last = -1;
  EXPECT_EQ(Folded(lines, &last), (std::vector<std::string>{"attach", "progress", "clear"}))
      << Joined(lines);
  EXPECT_EQ(last, 100);

  RunCutShortUpdate(1024 + 3 * 1024 * 1024);
  ASSERT_FALSE(HasFatalFailure());
  const int cutAt = gui::ProgressPosition(main);
  // The next update begins (and is refused after the display's reset).
  StartUpdate(PutFile("refused.osv", gui::MakeUpdateFile({'#', 1, 1, 0, 1024 + 4096})));
  // The reset comes before the refusal's box.
  ExpectBoxAndClose(AwaitMessageBox(), Message(KEY_FILE_REFUSED));
  lines = Recorded();
  EXPECT_EQ(Folded(lines, &last),
            (std::vector<std::string>{"attach", "progress", "clear", "progress", "error", "clear"}))
      << Joined(lines);
  EXPECT_EQ(last, cutAt) << "the error shows where the bar stopped";

  // Nothing is shown at the close: the button is only let go.
  CloseAndAwaitExit();
  lines = Recorded();
  EXPECT_EQ(Folded(lines, &last),
            (std::vector<std::string>{"attach", "progress", "clear", "progress", "error", "clear",
                                      "detach"}))
      << Joined(lines);
}

struct CloseCase {
  const char* name;
  bool duringTransfer;  // else after a cut-short end
  const char* shownAtClose;
};

class TaskbarAtClose : public Taskbar, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(TaskbarAtClose, TheWindowsCloseClearsTheButton) {
  const CloseCase& c = GetParam();
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  if (c.duringTransfer) {
    StartUpdate(PutFile("long.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 8 * 1024 * 1024})));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 1; }, 10000));
    ASSERT_TRUE(gui::PostClose(main));
    HWND question = AwaitMessageBox();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(gui::AwaitDialogReady(question));
    ASSERT_TRUE(gui::ClickButton(question, IDYES));
    std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
    ASSERT_TRUE(code.has_value()) << Windows();
    EXPECT_EQ(*code, 0u);
  } else {
    RunCutShortUpdate(1024 + 3 * 1024 * 1024);
    ASSERT_FALSE(HasFatalFailure());
    CloseAndAwaitExit();
  }
  const std::vector<std::string> lines = Recorded();
  int last = -1;
  const std::vector<std::string> folded = Folded(lines, &last);
  ASSERT_GE(folded.size(), 3u) << Joined(lines);
  EXPECT_EQ(std::vector<std::string>(folded.end() - 3, folded.end()),
            (std::vector<std::string>{c.shownAtClose, "clear", "detach"}))
      << Joined(lines);
}

const CloseCase CLOSE_CASES[] = {
    {"DuringTransfer", true, "progress"},
    {"AfterCutShort", false, "error"},
};

INSTANTIATE_TEST_SUITE_P(Table, TaskbarAtClose, ::testing::ValuesIn(CLOSE_CASES),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                           return std::string(info.param.name);
                         });

// The program as shipped, with the shell's taskbar list as Wine has it (or has it not).
class RealTaskbar : public GuiScenario {};

TEST_F(RealTaskbar, LeavesTheWindowWorking) {
  Install();
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 1024 * 1024});
  RunCompleteUpdate(PutFile("whole.osv", file));
  ASSERT_TRUE(simulator->WaitIdle());
  EXPECT_TRUE(simulator->Record() == gui::ExpectedStream(file));

  StartUpdate(PutFile("cut.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 3 * 1024 * 1024})));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 20; }, 20000));
  ASSERT_TRUE(simulator->Detach());
  ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_CUT_SHORT)));
  SaveShot("cut-short");
  ASSERT_TRUE(gui::ClickButton(main, IDCANCEL));
  std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
  ASSERT_TRUE(code.has_value()) << Windows();
  EXPECT_EQ(*code, 0u);
}

}  // namespace
}  // namespace gui_test
