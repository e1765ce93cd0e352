// Every way an update is refused before anything is sent: the box, its text, and what the
// display keeps or loses. Each case first runs a complete update, so that a reset shows.
#include <cctype>

#include "gui_scenario.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

enum class Before { Nothing, Unplug, RemoveLibrary, StartWithoutChannel };
enum class Pick { TheFile, Cancel, TheFileHeldOpen };

struct RefusalCase {
  const char* name;
  Before before;
  Pick pick;
  gui::UpdateFileShape shape;
  const char* boxKey;
  bool displayReset;    // false: bar, note and result stay as the earlier update left them
  const char* noteKey;  // after a reset; nullptr for an empty note line
};

gui::UpdateFileShape Shape(std::uint8_t magic, std::uint8_t port, std::uint8_t flash,
                           std::uint32_t start, std::uint32_t total = 1024 + 8192) {
  return {magic, port, flash, start, total};
}

// Byte 5 of the file is bits 16..23 of the start address.
constexpr std::uint32_t BYTE5_SET = 0x00010000;

const RefusalCase CASES[] = {
    {"cancelled file dialog", Before::Nothing, Pick::Cancel, Shape('$', 1, 2, 0), KEY_NO_FILE,
     false, nullptr},
    {"file held open without sharing", Before::Nothing, Pick::TheFileHeldOpen,
     Shape('$', 1, 2, BYTE5_SET), KEY_NO_FILE, true, nullptr},
    {"one byte short of 1028", Before::Nothing, Pick::TheFile, Shape('$', 1, 2, 0, 1027),
     KEY_FILE_TOO_SHORT, true, nullptr},
    {"empty file", Before::Nothing, Pick::TheFile, Shape('$', 1, 2, 0, 0), KEY_FILE_TOO_SHORT, true,
     nullptr},
    {"first byte not $", Before::Nothing, Pick::TheFile, Shape('#', 1, 2, BYTE5_SET),
     KEY_FILE_REFUSED, true, nullptr},
    {"UART port, serial flash", Before::Nothing, Pick::TheFile, Shape('$', 0, 2, BYTE5_SET),
     KEY_FILE_REFUSED, true, KEY_NOTE_SERIAL_FLASH_HIGH},
    {"UART port, a flash kind without note", Before::Nothing, Pick::TheFile, Shape('$', 0, 3, 0),
     KEY_FILE_REFUSED, true, nullptr},
    {"no device at the last poll", Before::Unplug, Pick::TheFile, Shape('$', 1, 2, 0),
     KEY_NO_DEVICE, true, KEY_NOTE_SERIAL_FLASH_LOW},
    {"library gone since the last poll", Before::RemoveLibrary, Pick::TheFile,
     Shape('$', 1, 2, BYTE5_SET), KEY_LIBRARY_MISSING, true, KEY_NOTE_SERIAL_FLASH_HIGH},
    {"device opens no data channel", Before::StartWithoutChannel, Pick::TheFile,
     Shape('$', 1, 2, 0), KEY_INVALID_PIPE, true, KEY_NOTE_SERIAL_FLASH_LOW},
};

class Refusal : public GuiScenario, public ::testing::WithParamInterface<RefusalCase> {
 protected:
  bool AwaitDisplay(const Display& expected) {
    Display seen;
    if (gui::WaitUntil(
            [&] {
              seen = CurrentDisplay();
              return seen.bar == expected.bar && seen.note == expected.note &&
                     seen.result == expected.result;
            },
            2000)) {
      return true;
    }
    ADD_FAILURE() << "display: bar " << seen.bar << ", note \"" << seen.note << "\", result \""
                  << seen.result << "\"; expected bar " << expected.bar << ", note \""
                  << expected.note << "\", result \"" << expected.result << "\"";
    return false;
  }

  void AwaitNextProbe() {
    const std::size_t seen = simulator->ProbeLog().size();
    ASSERT_TRUE(gui::WaitUntil([&] { return simulator->ProbeLog().size() > seen; }, 3000, 1))
        << "no poll within 3 s";
  }
};

TEST_P(Refusal, ShowsItsBoxAndSendsNothing) {
  const RefusalCase& c = GetParam();
  Install();
  StartSimulator();
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));

  gui::UpdateFileShape earlierShape;  // e-flash: a note of its own
  std::string earlier = PutFile("earlier.osv", gui::MakeUpdateFile(earlierShape));
  RunCompleteUpdate(earlier);
  ASSERT_FALSE(HasFailure());
  const Display afterEarlier{100, Message(KEY_NOTE_EFLASH), Message(KEY_TRANSFER_COMPLETE)};
  ASSERT_TRUE(AwaitDisplay(afterEarlier));
  ASSERT_TRUE(simulator->WaitIdle());

  const std::string path = PutFile("refused.osv", gui::MakeUpdateFile(c.shape));
  switch (c.before) {
    case Before::Nothing:
      break;
    case Before::Unplug:
      ASSERT_TRUE(simulator->Detach());
      ASSERT_TRUE(AwaitStatusLine(false));
      break;
    case Before::RemoveLibrary: {
      // Right after a poll, so the update is the next to try. The poll unloads the library a
      // moment after its probe; a library still mapped cannot be deleted.
      AwaitNextProbe();
      const std::string library = InDirectory("NorvekUSB.dll");
      DWORD error = 0;
      ASSERT_TRUE(gui::WaitUntil(
          [&] {
            error = DeleteFileA(library.c_str()) ? 0 : GetLastError();
            return error == 0;
          },
          300, 2))
          << "NorvekUSB.dll stays loaded after the poll (delete fails with error " << error << ")";
      break;
    }
    case Before::StartWithoutChannel: {
      std::string error;
      ASSERT_TRUE(simulator->Stop(error)) << error;
      StartSimulator({"--no-channel"});
      AwaitNextProbe();
      ASSERT_TRUE(AwaitStatusLine(true));
      break;
    }
  }
  const std::string sessionsBefore = simulator->Status()["sessions"];

  HANDLE held = INVALID_HANDLE_VALUE;
  if (c.pick == Pick::TheFileHeldOpen) {
    held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
  }
  if (c.pick == Pick::Cancel) {
    ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
    HWND dialog = AwaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gui::CancelFileDialog(dialog));
  } else {
    StartUpdate(path);
  }
  HWND box = AwaitMessageBox();
  if (held != INVALID_HANDLE_VALUE) {
    CloseHandle(held);
  }
  ASSERT_NE(box, nullptr);
  ExpectBoxAndClose(box, Message(c.boxKey));

  if (c.displayReset) {
    AwaitDisplay({0, c.noteKey != nullptr ? Message(c.noteKey) : "", ""});
  } else {
    AwaitDisplay(afterEarlier);
  }
  EXPECT_TRUE(gui::Enabled(ItemWindow(gui::ID_UPDATE_BUTTON)));
  EXPECT_EQ(simulator->Status()["sessions"], sessionsBefore) << "a refused update sent data";
  EXPECT_TRUE(gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty() ||
              c.before == Before::RemoveLibrary)
      << "a second box\n"
      << Windows();
}

std::string CaseName(const ::testing::TestParamInfo<RefusalCase>& info) {
  std::string name;
  for (const char* c = info.param.name; *c != '\0'; ++c) {
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, Refusal, ::testing::ValuesIn(CASES), CaseName);

}  // namespace
}  // namespace gui_test
