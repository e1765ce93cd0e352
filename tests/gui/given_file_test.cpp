// An update file from outside the file dialog: named on the command line (`Osvane.exe FILE`)
// or dropped on the window. It takes the dialog's place for one run, and every later step is
// the same; two dropped files are no choice ("1020"); a drop is ignored as the update button
// is, during a transfer and while a box or the file dialog is open.
#include <string>
#include <vector>

#include "file_drop.h"
#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/wide_text.h"
#include "tools/window_driver/window_query.h"
#include "update_file.h"
#include "window_facts.h"

namespace gui_test {
namespace {

std::wstring Wide(const std::string& ansi) {
  return gui::FromCodePage(CP_ACP, ansi);
}

std::wstring Quoted(const std::wstring& text) {
  return L"\"" + text + L"\"";
}

class GivenFile : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    Install();
  }

  void Drop(const std::vector<std::wstring>& files) {
    std::string error;
    ASSERT_TRUE(
        gui::DropFiles(main, BinFile(gui::HOOK_LIBRARY_FILE), ProgramDirectory(), files, error))
        << error << "\n"
        << Windows();
  }

  // Returns once the window thread has handled everything posted to it so far: the hook's
  // answer comes from the same queue, behind it.
  void SyncWithWindow() {
    gui::WindowFacts facts;
    std::string error;
    ASSERT_TRUE(gui::ReadWindowFacts(main, BinFile(gui::HOOK_LIBRARY_FILE), ProgramDirectory(),
                                     facts, error))
        << error;
  }

  // Waits for the end of an update that no file dialog may open on the way to.
  void AwaitEndWithoutDialog(const char* resultKey) {
    bool sawDialog = false;
    const std::string result = Message(resultKey);
    gui::WaitUntil(
        [&] {
          sawDialog = sawDialog || gui::FindFileDialog(app.Id()) != nullptr;
          return (Item(gui::ID_RESULT_LINE) == result &&
                  gui::Enabled(ItemWindow(gui::ID_UPDATE_BUTTON))) ||
                 !gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty();
        },
        TRANSFER_TIMEOUT_MS);
    EXPECT_FALSE(sawDialog) << "a file dialog opened";
    AwaitUpdateEnd(result, BOX_TIMEOUT_MS);
  }

  void ExpectRecord(const std::string& file) {
    ASSERT_TRUE(simulator->WaitIdle());
    const std::string record = simulator->Record();
    EXPECT_TRUE(record == gui::ExpectedStream(file))
        << "record has " << record.size() << " of " << gui::ExpectedStream(file).size() << " bytes";
  }

  // The next click on the update button opens the file dialog again: nothing given is left
  // over. Cancelling it gives "1020".
  void ExpectTheButtonOpensTheDialog() {
    ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
    HWND dialog = AwaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gui::CancelFileDialog(dialog));
    ExpectBoxAndClose(AwaitMessageBox(), Message(KEY_NO_FILE));
  }
};

// How the file is named on the command line.
enum class Naming { Absolute, Relative, Wide };

struct CommandLineCase {
  const char* name;
  Naming naming;
};

class GivenFileOnCommandLine : public GivenFile,
                               public ::testing::WithParamInterface<CommandLineCase> {};

TEST_P(GivenFileOnCommandLine, RunsACompleteUpdateWithoutTheDialog) {
  StartSimulator();
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 200 * 1024 + 3});
  std::string currentDirectory;
  std::wstring argument;
  switch (GetParam().naming) {
    case Naming::Absolute:
      argument = Quoted(Wide(PutFile("given.osv", file)));
      break;
    case Naming::Relative: {
      // Taken from the current directory, which is not the program's.
      currentDirectory = InDirectory("files");
      ASSERT_TRUE(CreateDirectoryA(currentDirectory.c_str(), nullptr));
      ASSERT_TRUE(gui::WriteBinaryFile(currentDirectory + "\\given.osv", file));
      argument = L"given.osv";
      break;
    }
    case Naming::Wide: {
      const std::wstring path = Wide(directory) + L"\\" + gui::WIDE_FILE_NAME;
      ASSERT_TRUE(gui::WriteWideNamedFile(path, file));
      argument = Quoted(path);
      break;
    }
  }
  Launch(currentDirectory, argument);
  AwaitEndWithoutDialog(KEY_TRANSFER_COMPLETE);
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_EFLASH));
  EXPECT_EQ(gui::ProgressPosition(main), 100);
  ExpectRecord(file);
  EXPECT_EQ(simulator->Status()["sessions"], "1");
  ExpectTheButtonOpensTheDialog();
}

const CommandLineCase COMMAND_LINE_CASES[] = {
    {"Absolute", Naming::Absolute},
    {"Relative", Naming::Relative},
    {"WideName", Naming::Wide},
};

INSTANTIATE_TEST_SUITE_P(Table, GivenFileOnCommandLine, ::testing::ValuesIn(COMMAND_LINE_CASES),
                         [](const ::testing::TestParamInfo<CommandLineCase>& info) {
                           return std::string(info.param.name);
                         });

struct RefusedCase {
  const char* name;
  std::string bytes;  // written to refused.osv; empty: no such file
  bool twoArguments;
  const char* key;
};

class RefusedOnCommandLine : public GivenFile, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedOnCommandLine, ShowsItsBoxAndLeavesTheWindowWorking) {
  const RefusedCase& c = GetParam();
  StartSimulator();
  std::wstring arguments = Quoted(Wide(InDirectory("refused.osv")));
  if (!c.bytes.empty()) {
    PutFile("refused.osv", c.bytes);
  }
  if (c.twoArguments) {
    PutFile("other.osv", gui::MakeUpdateFile({}));
    arguments += L" " + Quoted(Wide(InDirectory("other.osv")));
  }
  Launch("", arguments);
  HWND box = AwaitMessageBox(WINDOW_TIMEOUT_MS);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(gui::FindFileDialog(app.Id()), nullptr);
  ExpectBoxAndClose(box, Message(c.key));
  ASSERT_TRUE(simulator->WaitIdle());
  EXPECT_TRUE(simulator->Record().empty());
  EXPECT_EQ(Item(gui::ID_RESULT_LINE), "");
  ExpectTheButtonOpensTheDialog();
}

const RefusedCase REFUSED_CASES[] = {
    {"NotAnUpdateFile", gui::MakeUpdateFile({'#', 1, 1, 0, 1024 + 4096}), false, KEY_FILE_REFUSED},
    {"MadeForUart", gui::MakeUpdateFile({'$', 0, 1, 0, 1024 + 4096}), false, KEY_FILE_REFUSED},
    {"TooShort", gui::MakeUpdateFile({'$', 1, 1, 0, 1027}), false, KEY_FILE_TOO_SHORT},
    {"Missing", "", false, KEY_NO_FILE},
    {"TwoFiles", gui::MakeUpdateFile({}), true, KEY_NO_FILE},
};

INSTANTIATE_TEST_SUITE_P(Table, RefusedOnCommandLine, ::testing::ValuesIn(REFUSED_CASES),
                         [](const ::testing::TestParamInfo<RefusedCase>& info) {
                           return std::string(info.param.name);
                         });

struct DropCase {
  const char* name;
  bool wideName;
};

class DroppedFile : public GivenFile, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DroppedFile, RunsTheUpdate) {
  StartSimulator();
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  EXPECT_TRUE(gui::ExStyle(main) & WS_EX_ACCEPTFILES) << "the window takes no drops";
  const std::string file = gui::MakeUpdateFile({'$', 1, 2, 0x00010000, 1024 + 300 * 1024 + 9});
  std::wstring path = Wide(directory) + L"\\" + gui::WIDE_FILE_NAME;
  if (GetParam().wideName) {
    ASSERT_TRUE(gui::WriteWideNamedFile(path, file));
  } else {
    path = Wide(PutFile("dropped.osv", file));
  }
  Drop({path});
  AwaitEndWithoutDialog(KEY_TRANSFER_COMPLETE);
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_SERIAL_FLASH_HIGH));
  ExpectRecord(file);
  SaveShot("after-drop");
  ExpectTheButtonOpensTheDialog();
}

const DropCase DROP_CASES[] = {{"AnsiName", false}, {"WideName", true}};

INSTANTIATE_TEST_SUITE_P(Table, DroppedFile, ::testing::ValuesIn(DROP_CASES),
                         [](const ::testing::TestParamInfo<DropCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(GivenFile, TwoDroppedFilesAreNoChoice) {
  StartSimulator();
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 8192});
  const std::wstring first = Wide(PutFile("first.osv", file));
  Drop({first});
  AwaitEndWithoutDialog(KEY_TRANSFER_COMPLETE);

  Drop({first, Wide(PutFile("second.osv", file))});
  ExpectBoxAndClose(AwaitMessageBox(), Message(KEY_NO_FILE));
  // Refused before anything was reset: the last update's display stays.
  EXPECT_EQ(Item(gui::ID_RESULT_LINE), Message(KEY_TRANSFER_COMPLETE));
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_EFLASH));
  EXPECT_EQ(gui::ProgressPosition(main), 100);
  ExpectRecord(file);
  EXPECT_EQ(simulator->Status()["sessions"], "1");
}

TEST_F(GivenFile, ADropDuringATransferIsIgnored) {
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 3 * 1024 * 1024});
  StartUpdate(PutFile("running.osv", file));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) >= 1; }, WINDOW_TIMEOUT_MS))
      << Windows();
  ASSERT_EQ(Item(gui::ID_RESULT_LINE), "") << "the transfer ended before the drop";

  // One file that a run would refuse with a box, and one it would send.
  Drop({Wide(PutFile("refused.osv", gui::MakeUpdateFile({'#', 1, 1, 0, 1024 + 4096})))});
  Drop({Wide(PutFile("other.osv", gui::MakeUpdateFile({'$', 1, 2, 0, 1024 + 4096})))});
  SyncWithWindow();
  EXPECT_TRUE(gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty()) << Windows();
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_EFLASH));

  AwaitEndWithoutDialog(KEY_TRANSFER_COMPLETE);
  EXPECT_TRUE(gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty()) << Windows();
  ExpectRecord(file);
  EXPECT_EQ(simulator->Status()["sessions"], "1");
  ExpectTheButtonOpensTheDialog();
}

// A drop while the window is held by a box or by the file dialog of a run under way.
struct HeldCase {
  const char* name;
  bool fileDialog;  // else a refusal's box
};

class DropWhileHeld : public GivenFile, public ::testing::WithParamInterface<HeldCase> {};

TEST_P(DropWhileHeld, StartsNoSecondRun) {
  StartSimulator();
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  HWND held = nullptr;
  if (GetParam().fileDialog) {
    ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
    held = AwaitFileDialog();
  } else {
    Drop({Wide(PutFile("refused.osv", gui::MakeUpdateFile({'#', 1, 1, 0, 1024 + 4096})))});
    held = AwaitMessageBox();
  }
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(gui::AwaitDialogReady(held)) << Windows();

  const std::string good = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 4096});
  Drop({Wide(PutFile("good.osv", good))});
  SyncWithWindow();
  EXPECT_EQ(gui::FindMessageBoxes(app.Id(), BOX_CAPTION).size(), GetParam().fileDialog ? 0u : 1u)
      << Windows();

  if (GetParam().fileDialog) {
    ASSERT_TRUE(gui::CancelFileDialog(held));
    ExpectBoxAndClose(AwaitMessageBox(), Message(KEY_NO_FILE));
  } else {
    ExpectBoxAndClose(held, Message(KEY_FILE_REFUSED));
  }
  SyncWithWindow();
  EXPECT_TRUE(gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty()) << Windows();
  EXPECT_EQ(Item(gui::ID_RESULT_LINE), "");
  ASSERT_TRUE(simulator->WaitIdle());
  EXPECT_TRUE(simulator->Record().empty()) << "the dropped file was sent";
  ExpectTheButtonOpensTheDialog();
}

const HeldCase HELD_CASES[] = {{"ByABox", false}, {"ByTheFileDialog", true}};

INSTANTIATE_TEST_SUITE_P(Table, DropWhileHeld, ::testing::ValuesIn(HELD_CASES),
                         [](const ::testing::TestParamInfo<HeldCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace gui_test
