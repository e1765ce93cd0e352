// One update at a time on this computer, between the window and osvane-cli.exe: whichever
// transfers, the other is refused with 1035 before it sends anything, a holder that was killed
// leaves no lock behind, and another program's object under the lock's name refuses both with
// 1037.
#include <cstdio>
#include <memory>

#include "gui_scenario.h"
#include "tools/devsim/devsim_harness.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

// Long enough at this rate (about 10 s) for the other program to be turned away meanwhile.
constexpr const char* SLOW_RATE = "150000";
constexpr std::uint32_t LONG_FILE_SIZE = 1024 + 1536 * 1024;
constexpr unsigned CLI_TIMEOUT_MS = 60000;

class UpdateLock : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    Install();
    ASSERT_TRUE(
        CopyFileA(BinFile("osvane-cli.exe").c_str(), InDirectory("osvane-cli.exe").c_str(), FALSE))
        << "cannot copy osvane-cli.exe (error " << GetLastError() << ")";
    StartSimulator({"--rate", SLOW_RATE});
    // The command line finds the simulator as the window does.
    devsim_test::SetEndpointVariable(simulator->Endpoint().c_str());
    Launch();
    ASSERT_TRUE(AwaitStatusLine(true));
  }
  void TearDown() override {
    cli.reset();  // kills one still running
    devsim_test::SetEndpointVariable(nullptr);
    GuiScenario::TearDown();
  }

  // Starts `osvane-cli.exe flash --json FILE` beside the window, its output into cli.out.
  void StartCommandLine(const std::string& file) {
    cli = std::make_unique<devsim_test::Process>();
    ASSERT_TRUE(cli->Start({InDirectory("osvane-cli.exe"), "flash", "--json", file},
                           InDirectory("cli.out")));
  }
  std::string CommandLineOutput() const {
    return devsim_test::ReadWholeFile(InDirectory("cli.out"));
  }
  std::uint64_t ReceivedBytes() { return std::stoull("0" + simulator->Status()["bytes"]); }

  std::unique_ptr<devsim_test::Process> cli;
};

TEST_F(UpdateLock, TheWindowIsRefusedWhileTheCommandLineTransfers) {
  const std::string long_file = gui::MakeUpdateFile({'$', 1, 1, 0, LONG_FILE_SIZE});
  StartCommandLine(PutFile("cli.osv", long_file));
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(gui::WaitUntil([&] { return ReceivedBytes() > 0; }, 20000))
      << "the command line sends nothing: " << CommandLineOutput();

  const std::string path = PutFile("window.osv", gui::MakeUpdateFile({'$', 1, 2, 0, 1024 + 8192}));
  StartUpdate(path);
  const std::uint64_t chosen = gui::NowMs();
  HWND box = AwaitMessageBox();
  ASSERT_NE(box, nullptr);
  std::printf("the window refused the second update %llu ms after the file dialog's OK\n",
              static_cast<unsigned long long>(gui::NowMs() - chosen));
  EXPECT_TRUE(cli->Running()) << "the command line ended before the refusal";
  SaveShot("refused", box);
  ExpectBoxAndClose(box, Message(KEY_ANOTHER_UPDATE));
  // Refused after the header tests, as every refusal of the device: the note stays.
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_SERIAL_FLASH_LOW));
  EXPECT_EQ(Item(gui::ID_RESULT_LINE), "");
  EXPECT_TRUE(gui::Enabled(ItemWindow(gui::ID_UPDATE_BUTTON)));

  EXPECT_EQ(cli->Wait(CLI_TIMEOUT_MS), 0) << CommandLineOutput();
  ASSERT_TRUE(simulator->WaitIdle());
  // The window sent nothing: the record is the command line's file alone.
  EXPECT_TRUE(simulator->Record() == gui::ExpectedStream(long_file))
      << "record of " << simulator->Record().size() << " bytes";
  // With the command line gone, the window's next update runs.
  RunCompleteUpdate(path);
}

TEST_F(UpdateLock, TheCommandLineIsRefusedWhileTheWindowTransfers) {
  StartUpdate(PutFile("window.osv", gui::MakeUpdateFile({'$', 1, 1, 0, LONG_FILE_SIZE})));
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 1; }, 20000))
      << "the bar does not move\n"
      << Windows();

  const std::string small = PutFile("cli.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 8192}));
  const std::uint64_t started = gui::NowMs();
  StartCommandLine(small);
  const int code = cli->Wait(CLI_TIMEOUT_MS);
  std::printf("osvane-cli.exe was refused and ended %llu ms after its start\n",
              static_cast<unsigned long long>(gui::NowMs() - started));
  EXPECT_EQ(code, 10) << CommandLineOutput();
  const std::string output = CommandLineOutput();
  EXPECT_NE(output.find("osvane-cli: [1035] " + Message(KEY_ANOTHER_UPDATE)), std::string::npos)
      << output;
  EXPECT_NE(output.find("\"outcome\":\"refused\",\"key\":\"1035\""), std::string::npos) << output;
  EXPECT_FALSE(gui::Enabled(ItemWindow(gui::ID_UPDATE_BUTTON))) << "the window's update ended";

  ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
  ASSERT_TRUE(simulator->WaitIdle());
  StartCommandLine(small);
  EXPECT_EQ(cli->Wait(CLI_TIMEOUT_MS), 0) << CommandLineOutput();
}

TEST_F(UpdateLock, AWindowKilledMidTransferLeavesNoLock) {
  StartUpdate(PutFile("window.osv", gui::MakeUpdateFile({'$', 1, 1, 0, LONG_FILE_SIZE})));
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 1; }, 20000))
      << "the bar does not move\n"
      << Windows();
  app.Kill();
  ASSERT_FALSE(app.Running());
  ASSERT_TRUE(simulator->WaitIdle());
  StartCommandLine(PutFile("cli.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 8192})));
  EXPECT_EQ(cli->Wait(CLI_TIMEOUT_MS), 0) << CommandLineOutput();
}

TEST_F(UpdateLock, ANameInGlobalThatIsNoMutexRefusesBothFrontEndsAndNeitherFallsBack) {
  // Another program's object under the lock's name: neither front-end may take a lock of its
  // own elsewhere and update beside a third that meets it.
  HANDLE planted = CreateEventA(nullptr, TRUE, FALSE, "Global\\Osvane.UpdateLock");
  ASSERT_NE(planted, nullptr) << "cannot make the event (error " << GetLastError() << ")";
  const std::string path = PutFile("window.osv", gui::MakeUpdateFile({'$', 1, 2, 0, 1024 + 8192}));
  StartUpdate(path);
  HWND box = AwaitMessageBox();
  ASSERT_NE(box, nullptr);
  SaveShot("unsafe", box);
  ExpectBoxAndClose(box, Message(KEY_LOCK_UNSAFE));
  EXPECT_EQ(Item(gui::ID_RESULT_LINE), "");
  EXPECT_TRUE(gui::Enabled(ItemWindow(gui::ID_UPDATE_BUTTON)));

  StartCommandLine(path);
  EXPECT_EQ(cli->Wait(CLI_TIMEOUT_MS), 10) << CommandLineOutput();
  const std::string output = CommandLineOutput();
  EXPECT_NE(output.find("osvane-cli: [1037] " + Message(KEY_LOCK_UNSAFE) +
                        " (Global\\Osvane.UpdateLock: the name is another kind of object's"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("\"outcome\":\"refused\",\"key\":\"1037\""), std::string::npos) << output;
  EXPECT_EQ(ReceivedBytes(), 0u) << "something was sent";

  // Once it is gone, the lock is the computer's again.
  CloseHandle(planted);
  StartCommandLine(path);
  EXPECT_EQ(cli->Wait(CLI_TIMEOUT_MS), 0) << CommandLineOutput();
  EXPECT_NE(CommandLineOutput().find("\"lock\":\"computer\""), std::string::npos)
      << CommandLineOutput();
}

}  // namespace
}  // namespace gui_test
