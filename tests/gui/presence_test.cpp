// The presence poll: the status line follows the device, the poll's rhythm as the simulator
// sees it, and the box when the device library cannot be loaded.
#include <algorithm>
#include <cstdio>

#include "dialog_actions.h"
#include "gui_clock.h"
#include "gui_scenario.h"
#include "message_box.h"
#include "osvane_window.h"
#include "window_query.h"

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

  ASSERT_TRUE(gui::WaitUntil(
      [&] {
        const auto probes = simulator->ProbeLog();
        return !probes.empty() && probes.back().stampMs > confirmed;
      },
      3000, 5));
  std::uint64_t next = 0;
  for (const gui::ProbeLogLine& probe : simulator->ProbeLog()) {
    if (probe.stampMs > lastPoll && next == 0) {
      next = probe.stampMs;
    }
  }
  std::printf("poll %llu ms after the update started (the old rhythm: %llu ms)\n",
              static_cast<unsigned long long>(next - confirmed),
              static_cast<unsigned long long>(lastPoll + 1000 - confirmed));
  // The update starts once the dialog has closed and the file is read: allow for that.
  const double afterStart = static_cast<double>(next) - static_cast<double>(confirmed);
  EXPECT_GE(afterStart, 1000 - TOLERANCE_MS);
  EXPECT_LE(afterStart, 1000 + 150);
  EXPECT_TRUE(AwaitUpdateEnd(Message(KEY_TRANSFER_COMPLETE)));
}

TEST_F(PresenceScenario, MissingLibraryShowsOneBoxAtATime) {
  Installation withoutLibrary;
  withoutLibrary.library = nullptr;
  Install(withoutLibrary);
  StartSimulator();
  Launch();
  HWND box = AwaitMessageBox(3000);
  ASSERT_NE(box, nullptr);
  gui::MessageBoxView view = gui::ReadMessageBox(box);
  EXPECT_EQ(view.text, LIBRARY_UNLOADED_TEXT);
  EXPECT_EQ(view.icon, gui::BoxIcon::Exclamation) << gui::IconName(view.icon);

  // Open over several poll periods: still that one box.
  std::size_t most = 0;
  bool sameBox = true;
  const std::uint64_t until = gui::NowMs() + 3000;
  while (gui::NowMs() < until) {
    std::vector<HWND> boxes = gui::FindMessageBoxes(app.Id(), BOX_CAPTION);
    most = std::max(most, boxes.size());
    sameBox = sameBox && boxes.size() == 1 && boxes.front() == box;
    gui::SleepMs(50);
  }
  EXPECT_EQ(most, 1u) << Windows();
  EXPECT_TRUE(sameBox) << "the first box went away or was replaced while open";

  // Closed: the next failing poll brings one again, and only one.
  ExpectBoxAndClose(box, LIBRARY_UNLOADED_TEXT);
  HWND next = AwaitMessageBox(2000);
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(gui::ReadMessageBox(next).text, LIBRARY_UNLOADED_TEXT);
  gui::SleepMs(2000);
  EXPECT_EQ(gui::FindMessageBoxes(app.Id(), BOX_CAPTION).size(), 1u) << Windows();
}

}  // namespace
}  // namespace gui_test
