// Accepted updates: what reaches the device, how the bar and the button behave on the way,
// and the bar's picture on the screen; also an unplug half-way through.
#include <algorithm>
#include <cstdio>

#include "geometry/text_colours.h"
#include "gui_scenario.h"
#include "text_ink.h"
#include "tools/window_driver/bar_pixels.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

constexpr unsigned BAR_PICTURE_TIMEOUT_MS = 3000;

// What the driver saw while an update ran: the button's state and the bar's positions.
struct Watch {
  bool buttonDisabled = false;
  bool buttonEnabledEarly = false;  // enabled again before the result line was written
  std::vector<int> positions;
  bool positionsRise = true;
  std::uint64_t elapsedMs = 0;  // from the file dialog's closing to the end
  std::uint64_t fullBarMs = 0;  // from the same moment to the bar's first 100
};

class Update : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    Install();
  }

  // Starts the update of `path` and watches it until the result line shows `result` and the
  // button is enabled again.
  Watch WatchUpdate(const std::string& path, const std::string& result,
                    const std::function<void(int)>& onPosition = nullptr) {
    Watch watch;
    HWND button = ItemWindow(gui::ID_UPDATE_BUTTON);
    StartUpdate(path);
    if (HasFatalFailure()) {
      return watch;
    }
    const std::uint64_t start = gui::NowMs();
    bool ended = gui::WaitUntil(
        [&] {
          const bool enabled = gui::Enabled(button);
          const bool written = Item(gui::ID_RESULT_LINE) == result;
          const int position = gui::ProgressPosition(main);
          if (!watch.positions.empty() && position < watch.positions.back()) {
            watch.positionsRise = false;
          }
          if (watch.positions.empty() || position != watch.positions.back()) {
            watch.positions.push_back(position);
            if (position == 100 && watch.fullBarMs == 0) {
              watch.fullBarMs = gui::NowMs() - start;
            }
            if (onPosition) {
              onPosition(position);
            }
          }
          watch.buttonDisabled = watch.buttonDisabled || !enabled;
          watch.buttonEnabledEarly =
              watch.buttonEnabledEarly || (watch.buttonDisabled && enabled && !written);
          return (written && enabled) || !gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty();
        },
        TRANSFER_TIMEOUT_MS, 1);
    watch.elapsedMs = gui::NowMs() - start;
    EXPECT_TRUE(ended && Item(gui::ID_RESULT_LINE) == result && gui::Enabled(button))
        << "the update did not end with \"" << result << "\"\n"
        << Windows();
    return watch;
  }

  // The bar's last repaint may still be on its way to the screen when its position reads
  // right: the picture must come within a bound, and the columns that differ then are told.
  void ExpectBarPicture(int position) {
    const Colour buttonFace = GetSysColor(COLOR_BTNFACE);
    std::vector<gui::ColumnSample> samples;
    gui::WaitUntil(
        [&] {
          samples = gui::SampleBarColumns(ItemWindow(gui::ID_PROGRESS_BAR), position, buttonFace);
          return samples.size() >= 20 &&
                 std::all_of(samples.begin(), samples.end(), [](const gui::ColumnSample& sample) {
                   return sample.seen == sample.expected;
                 });
        },
        BAR_PICTURE_TIMEOUT_MS, 20);
    ASSERT_GE(samples.size(), 20u);
    int wrong = 0;
    for (const gui::ColumnSample& sample : samples) {
      if (sample.seen != sample.expected && ++wrong <= 5) {
        ADD_FAILURE() << "bar column " << sample.x << " at position " << position << ": 0x"
                      << std::hex << sample.seen << " on the screen, 0x" << sample.expected
                      << " planned";
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << samples.size() << " sampled columns";
  }
};

TEST_F(Update, CompleteUpdateArrivesWholeAndFillsTheBar) {
  StartSimulator();
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 4 * 1024 * 1024 + 77});
  const std::string path = PutFile("big.osv", file);

  Watch watch = WatchUpdate(path, Message(KEY_TRANSFER_COMPLETE));
  ASSERT_FALSE(HasFailure());
  std::printf(
      "4 MiB unthrottled, from the file dialog's closing: bar at 100 after %llu ms, the end "
      "after %llu ms; %zu bar positions seen\n",
      static_cast<unsigned long long>(watch.fullBarMs),
      static_cast<unsigned long long>(watch.elapsedMs), watch.positions.size());
  RecordProperty("transfer_ms", static_cast<int>(watch.elapsedMs));

  EXPECT_TRUE(watch.buttonDisabled) << "the update button stayed enabled during the transfer";
  EXPECT_FALSE(watch.buttonEnabledEarly) << "enabled before the result line was written";
  EXPECT_TRUE(watch.positionsRise);
  EXPECT_EQ(gui::ProgressPosition(main), 100);
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_EFLASH));
  ASSERT_TRUE(simulator->WaitIdle());
  const std::string record = simulator->Record();
  const std::string expected = gui::ExpectedStream(file);
  EXPECT_EQ(record.size(), expected.size());
  EXPECT_TRUE(record == expected) << "the device got other bytes than the file's";
  EXPECT_EQ(simulator->Status()["sessions"], "1");

  ExpectBarPicture(100);
  EXPECT_TRUE(gui::WaitUntil(
      [&] { return gui::CountCentrePixels(ItemWindow(gui::ID_PROGRESS_BAR), 0x008000) > 10; },
      BAR_PICTURE_TIMEOUT_MS, 20))
      << "no percentage in green";
  SaveShot("end");
}

TEST_F(Update, SmallestAcceptedFileSendsHeaderAndFourBytes) {
  StartSimulator();
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = gui::MakeUpdateFile({'$', 1, 2, 0, 1028});
  RunCompleteUpdate(PutFile("smallest.osv", file));
  ASSERT_TRUE(simulator->WaitIdle());
  EXPECT_TRUE(simulator->Record() == gui::ExpectedStream(file))
      << "record has " << simulator->Record().size() << " bytes";
  EXPECT_EQ(gui::ProgressPosition(main), 100);
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_SERIAL_FLASH_LOW));
}

TEST_F(Update, UnplugMidTransferCutsItShortAndKeepsTheBar) {
  constexpr std::size_t VANISH_AFTER = 1536 * 1024;
  StartSimulator({"--rate", "full", "--vanish-after", std::to_string(VANISH_AFTER)});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = gui::MakeUpdateFile({'$', 1, 2, 0x00010000, 1024 + 3 * 1024 * 1024});
  bool shotTaken = false;
  Watch watch = WatchUpdate(PutFile("unplugged.osv", file), Message(KEY_TRANSFER_CUT_SHORT),
                            [&](int position) {
                              if (!shotTaken && position >= 25) {
                                shotTaken = true;
                                SaveShot("mid-transfer");
                              }
                            });
  ASSERT_FALSE(HasFailure());
  EXPECT_TRUE(watch.buttonDisabled);
  const int last = gui::ProgressPosition(main);
  EXPECT_GT(last, 0);
  EXPECT_LT(last, 100);
  ASSERT_FALSE(watch.positions.empty());
  EXPECT_EQ(last, watch.positions.back()) << "the bar moved after the cut";
  gui::SleepMs(1200);
  EXPECT_EQ(gui::ProgressPosition(main), last) << "the bar moved after the cut";
  EXPECT_EQ(Item(gui::ID_NOTE_LINE), Message(KEY_NOTE_SERIAL_FLASH_HIGH));
  ASSERT_TRUE(simulator->WaitIdle());
  const std::string record = simulator->Record();
  const std::string stream = gui::ExpectedStream(file);
  EXPECT_TRUE(record == stream.substr(0, gui::StreamTakenBefore(VANISH_AFTER, stream.size())))
      << "record has " << record.size() << " bytes";
  EXPECT_TRUE(AwaitStatusLine(false));
  ExpectBarPicture(last);
  SaveShot("cut-short");
}

// The result line's text on the screen tells the end states apart: a cut-short end in the
// error red, a complete one in the normal text colour, also when it follows a cut-short one.
TEST_F(Update, ACutShortEndIsWrittenInRedAndACompleteOneInTheNormalColour) {
  constexpr std::size_t VANISH_AFTER = 512 * 1024;
  StartSimulator({"--vanish-after", std::to_string(VANISH_AFTER)});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const Colour face = GetSysColor(COLOR_BTNFACE);
  const Colour normal = GetSysColor(COLOR_WINDOWTEXT);
  const Colour red = ErrorTextColour(face, normal, false);  // Wine's theme: no high contrast
  ASSERT_NE(red, normal) << "no red holds on this background";
  std::printf("error red 0x%06X on the face 0x%06X: %.2f:1\n", static_cast<unsigned>(red),
              static_cast<unsigned>(face), ContrastRatio(red, face));
  EXPECT_GE(ContrastRatio(red, face), TEXT_CONTRAST_MINIMUM);

  const std::string small = PutFile("small.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 65536}));
  const std::string big =
      PutFile("big.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 2 * VANISH_AFTER}));
  const struct {
    const char* name;
    const std::string& path;
    const char* key;
    bool cut;
    bool plugInFirst;  // the cut has unplugged the receiver
  } CASES[] = {
      {"complete", small, KEY_TRANSFER_COMPLETE, false, false},
      {"cut-short", big, KEY_TRANSFER_CUT_SHORT, true, false},
      {"complete-after-cut", small, KEY_TRANSFER_COMPLETE, false, true},
  };
  HWND line = ItemWindow(gui::ID_RESULT_LINE);
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    if (c.plugInFirst) {
      ASSERT_TRUE(AwaitStatusLine(false));
      ASSERT_TRUE(simulator->Attach());
      ASSERT_TRUE(AwaitStatusLine(true));
    }
    StartUpdate(c.path);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(AwaitUpdateEnd(Message(c.key)));
    // The line repaints after its text has been set: wait for the picture to settle. Every
    // pixel of the text is its colour or, at a smoothed edge, a mix of it and the background.
    const Colour expected = c.cut ? red : normal;
    gui::TextInk ink;
    gui::WaitUntil(
        [&] {
          ink = gui::ReadTextInk(line, face, expected);
          return ink.exact > 20 && ink.blended == ink.pixels;
        },
        BAR_PICTURE_TIMEOUT_MS, 20);
    SaveShot(c.name);
    EXPECT_GT(ink.exact, 20) << ink.pixels << " pixels of text, " << ink.blended << " in 0x"
                             << std::hex << expected << " or a mix of it";
    EXPECT_EQ(ink.blended, ink.pixels) << "of the text's pixels, these are not in 0x" << std::hex
                                       << expected << ", such as 0x" << ink.stray;
  }
}

// The focus after an update goes back to where it was: on the update button when the update
// was started from it, so that the next Enter starts the next update and does not quit; on
// Close when it was there.
TEST_F(Update, TheFocusGoesBackWhereItWasWhenTheButtonReturns) {
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string path =
      PutFile("focus.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 1024 * 1024}));
  HWND close = ItemWindow(gui::ID_CLOSE_BUTTON);
  HWND update = ItemWindow(gui::ID_UPDATE_BUTTON);
  const struct {
    const char* name;
    bool fromTheButton;  // Tab to the update button, then Enter; else a click, focus on Close
  } CASES[] = {{"keyboard on the update button", true}, {"click, focus on Close", false}};
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(gui::AwaitFocus(main), close) << Windows();
    if (c.fromTheButton) {
      ASSERT_TRUE(gui::PostKeyToFocus(main, VK_TAB));
      ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(main) == update; }, 2000));
      ASSERT_TRUE(gui::PostKeyToFocus(main, VK_RETURN));
    } else {
      ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
    }
    HWND dialog = AwaitFileDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(gui::ChooseFile(dialog, path));
    ASSERT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
    HWND expected = c.fromTheButton ? update : close;
    EXPECT_EQ(gui::AwaitFocus(main), expected)
        << "focus on id " << gui::ControlId(gui::FocusOf(main)) << "\n"
        << Windows();
    if (!c.fromTheButton) {
      continue;
    }
    // Enter now presses the update button: its dialog opens and the program stays.
    ASSERT_TRUE(gui::PostKeyToFocus(main, VK_RETURN));
    dialog = AwaitFileDialog();
    ASSERT_NE(dialog, nullptr) << "Enter after the update did not press the update button";
    EXPECT_TRUE(app.Running());
    ASSERT_TRUE(gui::CancelFileDialog(dialog));
    HWND box = AwaitMessageBox();
    ASSERT_NE(box, nullptr);
    ExpectBoxAndClose(box, Message(KEY_NO_FILE));
    // Back to Close for the next case, as at the start.
    ASSERT_TRUE(gui::AwaitFocus(main) != nullptr);
    ASSERT_TRUE(gui::PostKeyToFocus(main, VK_TAB));
    ASSERT_TRUE(gui::WaitUntil([&] { return gui::FocusOf(main) == close; }, 2000));
  }
}

}  // namespace
}  // namespace gui_test
