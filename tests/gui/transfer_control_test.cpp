// What the window allows while a transfer runs: no second update, a question before closing
// (No carries on, Yes ends the transfer cleanly, even on a stalled device, and the transfer's
// own end settles it), and a refused end of session.
#include <cstdio>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/message_box.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

class TransferControl : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    Install();
  }

  // Starts an update of `size` bytes and waits until data flows.
  std::string StartRunningUpdate(std::size_t size) {
    const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, static_cast<std::uint32_t>(size)});
    StartUpdate(PutFile("running.osv", file));
    EXPECT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 1; }, 10000))
        << "the bar does not move\n"
        << Windows();
    return file;
  }

  // Asks the window to close in `how`, and returns the question box (nullptr on failure).
  HWND AskToClose(const std::function<void()>& how) {
    how();
    HWND box = AwaitMessageBox();
    if (box == nullptr) {
      return nullptr;
    }
    gui::MessageBoxView view = gui::ReadMessageBox(box);
    EXPECT_TRUE(view.complete) << "the box did not settle\n" << Windows();
    EXPECT_EQ(view.caption, BOX_CAPTION);
    EXPECT_EQ(view.text, Message(KEY_CLOSE_DURING_TRANSFER));
    EXPECT_EQ(view.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(view.defaultButton, std::optional<int>(IDNO));
    EXPECT_EQ(gui::ControlId(gui::FocusOf(box)), IDNO);
    EXPECT_EQ(view.icon, gui::BoxIcon::Exclamation) << gui::IconName(view.icon);
    return box;
  }

  std::uint64_t ReceivedBytes() { return std::stoull("0" + simulator->Status()["bytes"]); }
};

TEST_F(TransferControl, WhileRunningNoSecondUpdateAndNoCarriesOn) {
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = StartRunningUpdate(1024 + 6 * 1024 * 1024);
  ASSERT_FALSE(HasFailure());

  HWND button = ItemWindow(gui::ID_UPDATE_BUTTON);
  EXPECT_FALSE(gui::Enabled(button));
  ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
  gui::SleepMs(700);
  EXPECT_EQ(gui::FindFileDialog(app.Id()), nullptr) << "a second update began\n" << Windows();

  EXPECT_EQ(gui::QueryEndSession(main), std::optional<bool>(false))
      << "the end of the session was not refused during the transfer";

  const struct {
    const char* name;
    std::function<void()> ask;
  } WAYS[] = {
      {"Close button", [&] { ASSERT_TRUE(gui::ClickButton(main, IDCANCEL)); }},
      {"WM_CLOSE", [&] { ASSERT_TRUE(gui::PostClose(main)); }},
      {"SC_CLOSE", [&] { ASSERT_TRUE(gui::PostSystemCommand(main, SC_CLOSE)); }},
      {"Escape", [&] { ASSERT_TRUE(gui::PostKeyToFocus(main, VK_ESCAPE)); }},
  };
  for (const auto& way : WAYS) {
    SCOPED_TRACE(way.name);
    ASSERT_EQ(Item(gui::ID_RESULT_LINE), "") << "the transfer ended before this way could be tried";
    HWND box = AskToClose(way.ask);
    ASSERT_NE(box, nullptr);
    if (std::string(way.name) == "Close button") {
      SaveShot("close-question", box);
    }
    AnswerBox(box, IDNO);
    EXPECT_TRUE(app.Running());
    EXPECT_EQ(gui::FindMainWindow(app.Id()), main);
  }

  ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
  EXPECT_EQ(gui::ProgressPosition(main), 100);
  ASSERT_TRUE(simulator->WaitIdle());
  EXPECT_TRUE(simulator->Record() == gui::ExpectedStream(file))
      << "record has " << simulator->Record().size() << " bytes";
  EXPECT_EQ(gui::QueryEndSession(main), std::optional<bool>(true));
  EXPECT_TRUE(app.Running());
}

struct StopCase {
  const char* name;
  std::vector<std::string> simulatorOptions;
  std::uint64_t stallAfter;  // 0: the device keeps taking data
};

class CloseDuringTransfer : public TransferControl,
                            public ::testing::WithParamInterface<StopCase> {};

TEST_P(CloseDuringTransfer, YesEndsTheTransferAndTheProgram) {
  const StopCase& c = GetParam();
  StartSimulator(c.simulatorOptions);
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = StartRunningUpdate(1024 + 8 * 1024 * 1024);
  ASSERT_FALSE(HasFailure());
  if (c.stallAfter > 0) {
    ASSERT_TRUE(gui::WaitUntil([&] { return simulator->Status()["stalled"] == "1"; }, 10000, 20));
    gui::SleepMs(300);  // the writer is blocked now
  }
  HWND box = AskToClose([&] { ASSERT_TRUE(gui::PostClose(main)); });
  ASSERT_NE(box, nullptr);
  const std::uint64_t answered = gui::NowMs();
  ASSERT_TRUE(gui::ClickButton(box, IDYES));
  std::optional<DWORD> code = app.WaitExit(5000);
  const std::uint64_t closingMs = gui::NowMs() - answered;
  ASSERT_TRUE(code.has_value()) << "still running 5 s after Yes\n" << Windows();
  std::printf("%s: closed %llu ms after Yes\n", c.name, static_cast<unsigned long long>(closingMs));
  RecordProperty("closing_ms", static_cast<int>(closingMs));
  EXPECT_EQ(*code, 0u);
  // The program goes once the worker's end steps are done: a few ms here. (On a display
  // without a window manager, Wine's X11 driver waits 2 s for one at every window it hides.)
  EXPECT_LT(closingMs, 1500u);

  if (c.stallAfter == 0) {
    ASSERT_TRUE(simulator->WaitIdle());
  }
  const std::string record = simulator->Record();
  const std::string expected = gui::ExpectedStream(file);
  EXPECT_GT(record.size(), 0u);
  EXPECT_LT(record.size(), expected.size()) << "the transfer ran to the end";
  EXPECT_TRUE(expected.compare(0, record.size(), record) == 0)
      << "the record (" << record.size() << " bytes) is not a prefix of the stream";
  if (c.stallAfter > 0) {
    EXPECT_EQ(record.size(), gui::StreamTakenBefore(c.stallAfter, expected.size()));
  }
  // Nothing arrives once the program has gone.
  gui::SleepMs(300);
  EXPECT_EQ(simulator->Record().size(), record.size());
}

const StopCase STOP_CASES[] = {
    {"Flowing", {"--rate", "full"}, 0},
    {"Stalled", {"--stall-after", "600000"}, 600000},
};

INSTANTIATE_TEST_SUITE_P(Table, CloseDuringTransfer, ::testing::ValuesIn(STOP_CASES),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                           return std::string(info.param.name);
                         });

// A transfer that ends while the close question is open settles it: the box goes by itself,
// as if No had been pressed, and the window stays with its end text.
struct EndCase {
  const char* name;
  std::vector<std::string> simulatorOptions;
  std::size_t payloadSize;
  bool unplugStalled;  // the device stalls, and the test unplugs it while the box is open
  const char* result;
};

void PrintTo(const EndCase& c, std::ostream* out) {
  *out << c.name;
}

class TransferEndsDuringQuestion : public TransferControl,
                                   public ::testing::WithParamInterface<EndCase> {};

TEST_P(TransferEndsDuringQuestion, TheQuestionGoesAndTheWindowStays) {
  const EndCase& c = GetParam();
  StartSimulator(c.simulatorOptions);
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  StartRunningUpdate(1024 + c.payloadSize);
  ASSERT_FALSE(HasFailure());
  if (c.unplugStalled) {
    ASSERT_TRUE(gui::WaitUntil([&] { return simulator->Status()["stalled"] == "1"; }, 10000, 20));
  }
  HWND box = AskToClose([&] { ASSERT_TRUE(gui::PostClose(main)); });
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(Item(gui::ID_RESULT_LINE), "") << "the transfer ended before the question came";
  if (c.unplugStalled) {
    ASSERT_TRUE(simulator->Detach());
  }

  // The end text is written behind the box; the box must then go by itself.
  ASSERT_TRUE(AwaitItemText(gui::ID_RESULT_LINE, Message(c.result), TRANSFER_TIMEOUT_MS));
  ASSERT_TRUE(AwaitGone(box)) << "the question outlives the transfer\n" << Windows();
  ASSERT_TRUE(AwaitUpdateEnd(Message(c.result), BOX_TIMEOUT_MS));
  SaveShot("after-question");
  EXPECT_TRUE(app.Running());
  EXPECT_EQ(gui::FindMainWindow(app.Id()), main);
  EXPECT_TRUE(gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty()) << Windows();
  EXPECT_TRUE(gui::WaitUntil([&] { return gui::Enabled(main); }, BOX_TIMEOUT_MS))
      << "the window stays disabled after the box\n"
      << Windows();

  // The window goes on as after any transfer: Close now closes without a question.
  ASSERT_TRUE(gui::ClickButton(main, IDCANCEL));
  EXPECT_TRUE(app.WaitExit(WINDOW_TIMEOUT_MS).has_value()) << "still open after Close\n"
                                                           << Windows();
}

const EndCase END_CASES[] = {
    {"Complete", {"--rate", "full"}, 6 * 1024 * 1024, false, KEY_TRANSFER_COMPLETE},
    {"CutShort", {"--stall-after", "600000"}, 8 * 1024 * 1024, true, KEY_TRANSFER_CUT_SHORT},
};

INSTANTIATE_TEST_SUITE_P(Table, TransferEndsDuringQuestion, ::testing::ValuesIn(END_CASES),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gui_test
