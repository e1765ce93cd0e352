// The presence poll: the status line follows the device, the poll's rhythm as the simulator
// sees it, and the box when the device library cannot be loaded.
#include <algorithm>
#include <cstdio>
#include <functional>

#include "gui_scenario.h"
#include "tools/devsim/devsim_harness.h"
#include "tools/window_driver/dialog_actions.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/message_box.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

constexpr double TOLERANCE_MS = 60;

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Gaps between consecutive probes that got the same answer: the gap a poll arms is set by
// what that poll found.
std::vector<double> Intervals(const std::vector<gui::ProbeLogLine>& probes, bool present) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < probes.size(); ++i) {
    if (probes[i - 1].present == present && probes[i].present == present) {
      gaps.push_back(static_cast<double>(probes[i].stampMs - probes[i - 1].stampMs));
    }
  }
  return gaps;
}

std::string Join(const std::vector<double>& values) {
  std::string text;
  for (double value : values) {
    text += (text.empty() ? "" : " ") + std::to_string(static_cast<long>(value));
  }
  return text;
}

class PresenceScenario : public GuiScenario {
 protected:
  // Waits until the simulator has logged `count` probes in all.
  bool AwaitProbes(std::size_t count, unsigned timeoutMs) {
    if (gui::WaitUntil([&] { return simulator->ProbeLog().size() >= count; }, timeoutMs, 20)) {
      return true;
    }
    ADD_FAILURE() << "only " << simulator->ProbeLog().size() << " probes of " << count << " in "
                  << timeoutMs << " ms";
    return false;
  }
};

TEST_F(PresenceScenario, StatusLineFollowsTheDeviceAtThePollRhythm) {
  Install();
  StartSimulator({"--detached"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(false));
  ASSERT_TRUE(AwaitProbes(6, 8000));
  ASSERT_TRUE(simulator->Attach());
  ASSERT_TRUE(AwaitStatusLine(true));
  // Written at every poll, not only when the device comes or goes.
  ASSERT_TRUE(gui::SendWithTimeout(ItemWindow(gui::ID_STATUS_LINE), WM_SETTEXT, 0,
                                   reinterpret_cast<LPARAM>("overwritten by the driver")));
  EXPECT_TRUE(AwaitStatusLine(true));
  const std::size_t afterAttach = simulator->ProbeLog().size();
  ASSERT_TRUE(AwaitProbes(afterAttach + 5, 9000));
  ASSERT_TRUE(simulator->Detach());
  ASSERT_TRUE(AwaitStatusLine(false));

  const std::vector<gui::ProbeLogLine> probes = simulator->ProbeLog();
  ASSERT_FALSE(probes.empty());
  EXPECT_FALSE(probes.front().present);
  const double firstPoll =
      static_cast<double>(probes.front().stampMs) - static_cast<double>(windowSeenMs);
  const std::vector<double> absent = Intervals(probes, false);
  const std::vector<double> present = Intervals(probes, true);
  std::printf("first poll %.0f ms after the window appeared\n", firstPoll);
  std::printf("intervals absent: %s (median %.0f)\n", Join(absent).c_str(), Median(absent));
  std::printf("intervals present: %s (median %.0f)\n", Join(present).c_str(), Median(present));
  RecordProperty("first_poll_ms", static_cast<int>(firstPoll));
  RecordProperty("absent_median_ms", static_cast<int>(Median(absent)));
  RecordProperty("present_median_ms", static_cast<int>(Median(present)));

  EXPECT_NEAR(firstPoll, 100, TOLERANCE_MS);
  ASSERT_GE(absent.size(), 4u);
  ASSERT_GE(present.size(), 4u);
  EXPECT_NEAR(Median(absent), 800, TOLERANCE_MS);
  EXPECT_NEAR(Median(present), 1000, TOLERANCE_MS);
}

// The update starts once the file dialog has returned, the file is loaded and the worker
// runs: the update button is disabled then, just before the poll is re-armed. (On a display
// without a window manager, Wine's X11 driver holds the window thread for 2 s in the file
// dialog's close, waiting for one; the poll cannot run meanwhile, so the re-armed poll is timed
// from the start, not from the confirmation.)
std::uint64_t AwaitUpdateStarted(HWND main) {
  HWND button = GetDlgItem(main, gui::ID_UPDATE_BUTTON);
  if (!gui::WaitUntil([&] { return !gui::Enabled(button); }, WINDOW_TIMEOUT_MS, 1)) {
    return 0;
  }
  return gui::NowMs();
}

TEST_F(PresenceScenario, StartingAnUpdateRearmsThePoll) {
  Install();
  StartSimulator({"--rate", "full"});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 3 * 1024 * 1024});
  const std::string path = PutFile("rearm.osv", file);

  // Confirm the file half-way between two polls: a poll re-armed at the start comes a full
  // period after it, not at the old rhythm's next tick.
  ASSERT_TRUE(gui::ClickButton(main, gui::ID_UPDATE_BUTTON));
  HWND dialog = AwaitFileDialog();
  ASSERT_NE(dialog, nullptr);
  // The poll goes on behind the dialog: time the choice from its next probe, however long
  // the dialog took to come.
  const std::size_t seen = simulator->ProbeLog().size();
  ASSERT_TRUE(AwaitProbes(seen + 1, 3000));
  const std::uint64_t lastPoll = simulator->ProbeLog().back().stampMs;
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::NowMs() >= lastPoll + 500; }, 2000, 1));
  ASSERT_TRUE(gui::ChooseFile(dialog, path));
  const std::uint64_t confirmed = gui::NowMs();
  ASSERT_LT(confirmed - lastPoll, 700u)
      << "the file dialog came too late to tell the rhythms apart";
  const std::uint64_t started = AwaitUpdateStarted(main);
  ASSERT_NE(started, 0u) << "the update does not start\n" << Windows();

  ASSERT_TRUE(gui::WaitUntil(
      [&] {
        const auto probes = simulator->ProbeLog();
        return !probes.empty() && probes.back().stampMs > started;
      },
      3000, 5))
      << "no poll within 3 s of the start";
  std::uint64_t next = 0;
  for (const gui::ProbeLogLine& probe : simulator->ProbeLog()) {
    if (probe.stampMs > lastPoll && next == 0) {
      next = probe.stampMs;
    }
  }
  std::printf(
      "poll %lld ms after the update started, which was %llu ms after the choice (the "
      "old rhythm: %lld ms)\n",
      static_cast<long long>(next - started), static_cast<unsigned long long>(started - confirmed),
      static_cast<long long>(lastPoll + 1000 - started));
  const double afterStart = static_cast<double>(next) - static_cast<double>(started);
  EXPECT_GE(afterStart, 1000 - TOLERANCE_MS);
  EXPECT_LE(afterStart, 1000 + TOLERANCE_MS);
  EXPECT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
}

struct TransferRate {
  const char* name;
  std::vector<std::string> simulatorOptions;
  std::uint32_t payloadSize;  // more than the observation takes at that rate
};

class PollDuringTransfer : public PresenceScenario,
                           public ::testing::WithParamInterface<TransferRate> {};

// Every chunk reaches the window as a sent message, which the window thread serves before any
// timer: the poll must still come about once a second through the whole transfer, however
// fast the chunks come. Three periods are watched; then the transfer is stopped.
TEST_P(PollDuringTransfer, ThePollGoesOnAboutOnceASecond) {
  const TransferRate& rate = GetParam();
  Install();
  StartSimulator(rate.simulatorOptions);
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  StartUpdate(PutFile("rhythm.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + rate.payloadSize})));
  const std::uint64_t started = AwaitUpdateStarted(main);
  ASSERT_NE(started, 0u) << "the update does not start\n" << Windows();

  const auto probesSinceStart = [&] {
    std::vector<gui::ProbeLogLine> probes = simulator->ProbeLog();
    probes.erase(std::remove_if(probes.begin(), probes.end(),
                                [&](const gui::ProbeLogLine& p) { return p.stampMs <= started; }),
                 probes.end());
    return probes;
  };
  const bool watched =
      gui::WaitUntil([&] { return probesSinceStart().size() >= 4; }, 4 * 1000 + 500, 20);
  const std::uint64_t bytes = std::stoull("0" + simulator->Status()["bytes"]);
  // Still running: the whole stretch watched was a transfer's.
  ASSERT_EQ(Item(gui::ID_RESULT_LINE), "")
      << "the transfer ended before three periods had passed (" << bytes << " bytes)";
  const std::vector<gui::ProbeLogLine> probes = probesSinceStart();
  std::vector<double> gaps{static_cast<double>(probes.empty() ? 0 : probes[0].stampMs - started)};
  for (std::size_t i = 1; i < probes.size(); ++i) {
    gaps.push_back(static_cast<double>(probes[i].stampMs - probes[i - 1].stampMs));
  }
  std::printf("%s: polls after the start: %s ms apart, %llu bytes received meanwhile\n", rate.name,
              Join(gaps).c_str(), static_cast<unsigned long long>(bytes));
  ASSERT_TRUE(watched) << "only " << probes.size() << " polls in 4.5 s of transfer: " << Join(gaps);
  for (double gap : gaps) {
    EXPECT_NEAR(gap, 1000, TOLERANCE_MS) << Join(gaps);
  }

  // Done with it: Yes to the close question ends the transfer and the program.
  ASSERT_TRUE(gui::PostClose(main));
  HWND question = AwaitMessageBox();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(gui::AwaitBoxComplete(question));
  ASSERT_TRUE(gui::ClickButton(question, IDYES));
  EXPECT_TRUE(app.WaitExit(WINDOW_TIMEOUT_MS).has_value()) << Windows();
}

const TransferRate TRANSFER_RATES[] = {
    {"FullSpeed", {"--rate", "full"}, 12 * 1024 * 1024},
    {"Unthrottled", {}, 128 * 1024 * 1024},
};

INSTANTIATE_TEST_SUITE_P(Table, PollDuringTransfer, ::testing::ValuesIn(TRANSFER_RATES),
                         [](const ::testing::TestParamInfo<TransferRate>& info) {
                           return std::string(info.param.name);
                         });

// Boxes of the program seen over `periodMs`, each counted once however long it stays open.
std::vector<HWND> BoxesSeen(DWORD processId, unsigned periodMs,
                            const std::function<void(HWND)>& onBox = nullptr) {
  std::vector<HWND> seen;
  const std::uint64_t until = gui::NowMs() + periodMs;
  while (gui::NowMs() < until) {
    for (HWND box : gui::FindMessageBoxes(processId, BOX_CAPTION)) {
      if (std::find(seen.begin(), seen.end(), box) == seen.end()) {
        seen.push_back(box);
        if (onBox) {
          onBox(box);
        }
      }
    }
    gui::SleepMs(20);
  }
  return seen;
}

class MissingLibraryScenario : public PresenceScenario {
 protected:
  void SetUp() override {
    PresenceScenario::SetUp();
    Installation withoutLibrary;
    withoutLibrary.library = nullptr;
    Install(withoutLibrary);
    StartSimulator();
    Launch();
  }

  bool AwaitLibraryStatus() {
    return AwaitItemText(gui::ID_STATUS_LINE, Message(KEY_LIBRARY_MISSING), BOX_TIMEOUT_MS);
  }

  // Over `periodMs`: exactly one box, the library's, closed with OK once it has settled.
  void ExpectOneLibraryBox(unsigned periodMs) {
    const std::vector<HWND> boxes = BoxesSeen(app.Id(), periodMs, [&](HWND box) {
      ASSERT_TRUE(gui::AwaitBoxComplete(box));
      // The status line tells the cause behind the box.
      EXPECT_EQ(Item(gui::ID_STATUS_LINE), Message(KEY_LIBRARY_MISSING));
      ExpectBoxAndClose(box, LIBRARY_UNLOADED_TEXT);
    });
    EXPECT_EQ(boxes.size(), 1u) << Windows();
  }

  std::string LibraryPath() const { return InDirectory("NorvekUSB.dll"); }
};

struct LeaveWay {
  const char* name;
  bool (*close)(HWND main);
};

const LeaveWay LEAVE_WAYS[] = {
    {"CloseButton", [](HWND main) { return gui::ClickButton(main, IDCANCEL); }},
    {"Escape", [](HWND main) { return gui::PostKeyToFocus(main, VK_ESCAPE); }},
    {"CloseBox", [](HWND main) { return gui::PostSystemCommand(main, SC_CLOSE); }},
};

class LeftWithoutLibrary : public MissingLibraryScenario,
                           public ::testing::WithParamInterface<LeaveWay> {};

// Without the device library from the start: one box in the first 5 s, however often the poll
// finds the library missing, the cause on the status line, and the window can be closed.
TEST_P(LeftWithoutLibrary, OneBoxThenTheWindowCloses) {
  ExpectOneLibraryBox(5000);
  EXPECT_TRUE(AwaitLibraryStatus());
  // The poll goes on silently at its first period, probing for the library each time.
  ASSERT_TRUE(app.Running());
  EXPECT_TRUE(gui::Enabled(main));
  ASSERT_TRUE(GetParam().close(main));
  std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
  ASSERT_TRUE(code.has_value()) << "the window cannot be left\n" << Windows();
  EXPECT_EQ(*code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, LeftWithoutLibrary, ::testing::ValuesIn(LEAVE_WAYS),
                         [](const ::testing::TestParamInfo<LeaveWay>& info) {
                           return std::string(info.param.name);
                         });

// A close while the box is open takes the box along and ends the program.
TEST_F(MissingLibraryScenario, ACloseWhileTheBoxIsOpenEndsTheProgram) {
  HWND box = AwaitMessageBox(3000);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(gui::AwaitBoxComplete(box));
  ASSERT_TRUE(gui::PostClose(main));
  std::optional<DWORD> code = app.WaitExit(WINDOW_TIMEOUT_MS);
  ASSERT_TRUE(code.has_value()) << "the box keeps the program\n" << Windows();
  EXPECT_EQ(*code, 0u);
}

// Without the library no update can start, and every front-end says why: the update file
// named on the command line, then chosen with the update button, is refused with the
// library's message, which the status line shows too, and osvane-cli.exe beside it says the
// same. Never "1021": the receiver may well be plugged in.
TEST_F(MissingLibraryScenario, AnUpdateIsRefusedForTheLibraryInTheWindowAndOnTheCommandLine) {
  ExpectOneLibraryBox(2000);
  ASSERT_TRUE(AwaitLibraryStatus());
  const std::string path = PutFile("fw.osv", gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 8192}));

  // As `Osvane.exe fw.osv` starts it, once the library's box is closed.
  ASSERT_TRUE(gui::ClickButton(main, IDCANCEL));
  ASSERT_TRUE(app.WaitExit(WINDOW_TIMEOUT_MS).has_value()) << Windows();
  Launch("", L"\"" + std::wstring(path.begin(), path.end()) + L"\"");
  HWND libraryBox = AwaitMessageBox();
  ASSERT_NE(libraryBox, nullptr);
  ASSERT_TRUE(gui::AwaitBoxComplete(libraryBox));
  ExpectBoxAndClose(libraryBox, LIBRARY_UNLOADED_TEXT);
  HWND given = AwaitMessageBox();
  ASSERT_NE(given, nullptr);
  ASSERT_TRUE(gui::AwaitBoxComplete(given));
  ExpectBoxAndClose(given, Message(KEY_LIBRARY_MISSING));

  // Then the update button with the same file.
  StartUpdate(path);
  HWND chosen = AwaitMessageBox();
  ASSERT_NE(chosen, nullptr);
  ASSERT_TRUE(gui::AwaitBoxComplete(chosen));
  ExpectBoxAndClose(chosen, Message(KEY_LIBRARY_MISSING));
  EXPECT_EQ(Item(gui::ID_STATUS_LINE), Message(KEY_LIBRARY_MISSING));
  EXPECT_EQ(simulator->Record().size(), 0u);

  ASSERT_TRUE(
      CopyFileA(BinFile("osvane-cli.exe").c_str(), InDirectory("osvane-cli.exe").c_str(), FALSE))
      << "cannot copy osvane-cli.exe (error " << GetLastError() << ")";
  devsim_test::SetEndpointVariable(simulator->Endpoint().c_str());
  devsim_test::Process cli;
  ASSERT_TRUE(cli.Start({InDirectory("osvane-cli.exe"), "flash", path}, InDirectory("cli.out")));
  const int code = cli.Wait(WINDOW_TIMEOUT_MS);
  devsim_test::SetEndpointVariable(nullptr);
  const std::string output = devsim_test::ReadWholeFile(InDirectory("cli.out"));
  EXPECT_EQ(code, 6) << output;
  EXPECT_NE(output.find("[1031]"), std::string::npos) << output;
  EXPECT_EQ(output.find("[1021]"), std::string::npos) << output;
}

// The library put in place later: the status line follows the receiver again. Taken away
// again: one box again, and only one.
TEST_F(MissingLibraryScenario, TheLibraryComingAndGoingBringsTheStatusBackAndOneBoxAgain) {
  ExpectOneLibraryBox(2000);
  ASSERT_TRUE(AwaitLibraryStatus());

  ASSERT_TRUE(CopyFileA(BinFile("NorvekUSB.dll").c_str(), LibraryPath().c_str(), FALSE));
  ASSERT_TRUE(AwaitStatusLine(true));
  ASSERT_TRUE(simulator->Detach());
  ASSERT_TRUE(AwaitStatusLine(false));
  ASSERT_TRUE(simulator->Attach());
  ASSERT_TRUE(AwaitStatusLine(true));
  EXPECT_TRUE(gui::FindMessageBoxes(app.Id(), BOX_CAPTION).empty()) << Windows();

  // The library is loaded only for each probe: between two it can go.
  ASSERT_TRUE(gui::WaitUntil([&] { return DeleteFileA(LibraryPath().c_str()) != FALSE; }, 5000))
      << "cannot remove the library (error " << GetLastError() << ")";
  ExpectOneLibraryBox(4000);
  EXPECT_TRUE(AwaitLibraryStatus());
  ASSERT_TRUE(gui::ClickButton(main, IDCANCEL));
  EXPECT_TRUE(app.WaitExit(WINDOW_TIMEOUT_MS).has_value()) << Windows();
}

}  // namespace
}  // namespace gui_test
