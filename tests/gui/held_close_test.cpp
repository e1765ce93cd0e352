// A close that comes while the update command runs (its file dialog open) is held: a file
// chosen then starts no transfer that the close cuts; the close question comes first, as
// during any transfer. The same for the end of the session.
#include <cstdio>
#include <functional>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/message_box.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

// Large enough, at USB full speed, that the question comes long before the end.
constexpr std::uint32_t RUNNING_FILE_SIZE = 1024 + 8 * 1024 * 1024;

class HeldCloseScenario : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    Install();
    StartSimulator({"--rate", "full"});
    Launch();
    ASSERT_TRUE(AwaitStatusLine(true));
    file = gui::MakeUpdateFile({'$', 1, 1, 0, RUNNING_FILE_SIZE});
    path = PutFile("held.osv", file);
  }

  // Presses the update button and returns its file dialog, settled.
  HWND OpenFileDialog() {
    EXPECT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
    HWND dialog = AwaitFileDialog();
    if (dialog != nullptr) {
      EXPECT_TRUE(gui::AwaitDialogReady(dialog)) << Windows();
    }
    return dialog;
  }

  // What a close may leave on the receiver without "Yes": nothing or the whole image.
  void ExpectNeverAPart() {
    ASSERT_TRUE(simulator->WaitIdle());
    const std::size_t recorded = simulator->Record().size();
    EXPECT_TRUE(recorded == 0 || recorded == gui::ExpectedStream(file).size())
        << "the receiver recorded " << recorded << " of " << gui::ExpectedStream(file).size()
        << " bytes";
  }

  std::uint64_t ReceivedBytes() { return std::stoull("0" + simulator->Status()["bytes"]); }

  // The whole stream, or (with `nothing`) not a byte: never a part.
  void ExpectRecordWholeOrNothing(bool nothing) {
    ASSERT_TRUE(simulator->WaitIdle());
    const std::string record = simulator->Record();
    if (nothing) {
      EXPECT_EQ(record.size(), 0u) << "a transfer began after the close";
    } else {
      EXPECT_TRUE(record == gui::ExpectedStream(file))
          << "the record has " << record.size() << " of " << gui::ExpectedStream(file).size()
          << " bytes";
    }
  }

  // The close question as during any transfer, once it is whole; nullptr (with a failure, and
  // with what the receiver got) when the program ends or no box comes.
  HWND AwaitCloseQuestion() {
    HWND box = nullptr;
    gui::WaitUntil(
        [&] {
          const std::vector<HWND> boxes = gui::FindMessageBoxes(app.Id(), BOX_CAPTION);
          box = boxes.empty() ? nullptr : boxes.front();
          return box != nullptr || !app.Running();
        },
        WINDOW_TIMEOUT_MS);
    if (box == nullptr) {
      ADD_FAILURE() << "no close question; the program " << (app.Running() ? "runs" : "has ended")
                    << "\n"
                    << Windows();
      if (!app.Running()) {
        ExpectNeverAPart();
      }
      return nullptr;
    }
    gui::MessageBoxView view = gui::ReadMessageBox(box);
    EXPECT_TRUE(view.complete) << "the box did not settle\n" << Windows();
    EXPECT_EQ(view.text, Message(KEY_CLOSE_DURING_TRANSFER));
    EXPECT_EQ(view.buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(view.defaultButton, std::optional<int>(IDNO));
    return box;
  }

  std::string file;
  std::string path;
};

struct HeldCloseWay {
  const char* name;
  std::function<bool(HWND main)> close;
};

// What reaches the window while its dialog has it disabled (a system command does not).
const HeldCloseWay HELD_CLOSE_WAYS[] = {
    {"WmClose", [](HWND main) { return gui::PostClose(main); }},
    {"CloseButton", [](HWND main) { return gui::ClickButton(main, IDCANCEL); }},
    {"OkCommand", [](HWND main) { return gui::ClickButton(main, IDOK); }},
};

class HeldClose : public HeldCloseScenario, public ::testing::WithParamInterface<HeldCloseWay> {};

// The file is chosen after the close: the question comes as the transfer starts. "No" lets it
// run to the end and keeps the window.
TEST_P(HeldClose, AChoiceAfterTheCloseAsksAndNoSendsTheWholeImage) {
  HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(GetParam().close(main));
  // Held: the program and its dialog stay, and nothing is sent.
  gui::SleepMs(300);
  ASSERT_TRUE(app.Running()) << "the close ended the program under its file dialog";
  ASSERT_TRUE(gui::Exists(dialog) && gui::Visible(dialog)) << Windows();
  EXPECT_TRUE(gui::Visible(main)) << "the window went while its dialog was open";

  ASSERT_TRUE(gui::ChooseFile(dialog, path));
  HWND box = AwaitCloseQuestion();
  ASSERT_NE(box, nullptr) << "the transfer began without the question";
  AnswerBox(box, IDNO);

  ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
  ExpectRecordWholeOrNothing(false);
  EXPECT_TRUE(app.Running());
  EXPECT_EQ(gui::FindMainWindow(app.Id()), main);
  // Carried out once, not again: Close now closes the idle window.
  ASSERT_TRUE(gui::ClickButton(main, IDCANCEL));
  EXPECT_TRUE(app.WaitExit(WINDOW_TIMEOUT_MS).has_value()) << Windows();
}

INSTANTIATE_TEST_SUITE_P(Table, HeldClose, ::testing::ValuesIn(HELD_CLOSE_WAYS),
                         [](const ::testing::TestParamInfo<HeldCloseWay>& info) {
                           return std::string(info.param.name);
                         });

// "Yes" stops the transfer that the choice started, and only then does the program end.
TEST_F(HeldCloseScenario, YesToTheQuestionStopsOnlyThen) {
  HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(gui::PostClose(main));
  ASSERT_TRUE(gui::ChooseFile(dialog, path));
  HWND box = AwaitCloseQuestion();
  ASSERT_NE(box, nullptr) << "the transfer began without the question";
  // The transfer runs while the question waits.
  ASSERT_TRUE(gui::WaitUntil([&] { return ReceivedBytes() > 64 * 1024; }, 10000, 20));
  const std::uint64_t beforeYes = ReceivedBytes();
  ASSERT_TRUE(app.Running());
  ASSERT_TRUE(gui::ClickButton(box, IDYES));
  ASSERT_TRUE(app.WaitExit(WINDOW_TIMEOUT_MS).has_value()) << "still running after Yes\n"
                                                           << Windows();
  ASSERT_TRUE(simulator->WaitIdle());
  const std::string record = simulator->Record();
  EXPECT_GE(record.size(), beforeYes);
  EXPECT_LT(record.size(), gui::ExpectedStream(file).size());
}

// Without a transfer the held close is carried out when the command ends: after a cancelled
// dialog and its box, and after a refused file and its box.
TEST_F(HeldCloseScenario, ACommandEndingWithoutATransferClosesThenAndSendsNothing) {
  const struct {
    const char* name;
    bool cancel;
  } CASES[] = {{"cancelled", true}, {"refused", false}};
  const std::string refused = PutFile("uart.osv", gui::MakeUpdateFile({'$', 0, 1, 0, 4096}));
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    if (!app.Running()) {
      Launch();
      ASSERT_TRUE(AwaitStatusLine(true));
    }
    HWND dialog = OpenFileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gui::PostClose(main));
    ASSERT_TRUE(c.cancel ? gui::CancelFileDialog(dialog) : gui::ChooseFile(dialog, refused));
    // The command's own box comes first; the close waits for it too.
    HWND box = AwaitMessageBox(WINDOW_TIMEOUT_MS);
    ASSERT_NE(box, nullptr);
    gui::SleepMs(200);
    EXPECT_TRUE(app.Running()) << "the close did not wait for the command's box";
    ExpectBoxAndClose(box, Message(c.cancel ? KEY_NO_FILE : KEY_FILE_REFUSED));
    std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
    ASSERT_TRUE(code.has_value()) << "the held close was not carried out\n" << Windows();
    EXPECT_EQ(*code, 0u);
  }
  ExpectRecordWholeOrNothing(true);
}

// The end of the session while the file dialog is open: refused when asked; when it comes
// all the same, a file chosen then starts no transfer and the window closes.
TEST_F(HeldCloseScenario, TheEndOfTheSessionDuringTheDialogStartsNoTransfer) {
  HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gui::QueryEndSession(main), std::optional<bool>(false))
      << "the end of the session was not refused while the update command ran";
  ASSERT_TRUE(gui::SendWithTimeout(main, WM_ENDSESSION, TRUE, 0).has_value());
  ASSERT_TRUE(gui::Exists(dialog)) << "the dialog is the user's to end";
  ASSERT_TRUE(gui::ChooseFile(dialog, path));
  std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
  ASSERT_TRUE(code.has_value()) << "the window stays after the end of the session\n" << Windows();
  EXPECT_EQ(*code, 0u);
  ExpectRecordWholeOrNothing(true);
}

// A session end that was cancelled (WM_ENDSESSION with FALSE) changes nothing.
TEST_F(HeldCloseScenario, ACancelledEndOfSessionLetsTheUpdateGoOn) {
  HWND dialog = OpenFileDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(gui::SendWithTimeout(main, WM_ENDSESSION, FALSE, 0).has_value());
  ASSERT_TRUE(gui::ChooseFile(dialog, path));
  ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
  ExpectRecordWholeOrNothing(false);
  EXPECT_EQ(gui::QueryEndSession(main), std::optional<bool>(true));
}

}  // namespace
}  // namespace gui_test
