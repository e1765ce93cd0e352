// The presence poll against a scripted device and a display that records what it is told.
#include "app/presence_monitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "text/catalog_keys.h"

namespace {

enum class Answer { LibraryMissing, Absent, Present, PresentZero };

class ScriptedDevice : public DeviceAccess {
 public:
  std::deque<Answer> answers;
  std::vector<PlatformHandle> closed;
  int probes = 0;

  DeviceCallResult ProbeDevice() override {
    ++probes;
    Answer answer = answers.empty() ? Answer::Absent : answers.front();
    if (!answers.empty()) {
      answers.pop_front();
    }
    switch (answer) {
      case Answer::LibraryMissing:
        return {false, INVALID_PLATFORM_HANDLE};
      case Answer::Absent:
        return {true, INVALID_PLATFORM_HANDLE};
      case Answer::Present:
        return {true, 42};
      case Answer::PresentZero:
        return {true, 0};
    }
    return {};
  }
  DeviceCallResult OpenPipe() override { return {}; }
  void CloseHandle(PlatformHandle handle) override { closed.push_back(handle); }
};

class RecordingDisplay : public PresenceWindow {
 public:
  std::vector<std::string> calls;
  // Runs inside the failure box, as the ticks that arrive while it is open do.
  std::function<void()> whileBoxOpen;

  void ShowDeviceStatus(const char* key) override { calls.push_back(std::string("status:") + key); }
  void ArmPresenceTimer(std::uint32_t periodMs) override {
    calls.push_back("timer:" + std::to_string(periodMs));
  }
  void ShowLibraryMissing() override {
    calls.push_back("box");
    if (whileBoxOpen) {
      whileBoxOpen();
    }
  }
};

struct PresenceFixture : ::testing::Test {
  ScriptedDevice device;
  RecordingDisplay display;
  PresenceMonitor monitor{device, display};
};

using Calls = std::vector<std::string>;

TEST_F(PresenceFixture, EveryProbeWritesTheStatusLineAndRearmsTheTimer) {
  struct Step {
    Answer answer;
    bool connected;
    Calls calls;
  };
  const Step steps[] = {
      {Answer::Present, true, {"status:1024", "timer:1000"}},
      {Answer::Present, true, {"status:1024", "timer:1000"}},  // same answer: written again
      {Answer::Absent, false, {"status:1025", "timer:800"}},
      {Answer::PresentZero, true, {"status:1024", "timer:1000"}},  // zero is a device
      {Answer::Absent, false, {"status:1025", "timer:800"}},
  };
  EXPECT_FALSE(monitor.DeviceConnected());
  EXPECT_EQ(monitor.LastPresence(), std::nullopt);  // no look yet
  for (const Step& step : steps) {
    display.calls.clear();
    device.answers = {step.answer};
    monitor.Tick();
    EXPECT_EQ(monitor.DeviceConnected(), step.connected);
    EXPECT_EQ(monitor.LastPresence(), step.connected ? Presence::Present : Presence::Absent);
    EXPECT_EQ(display.calls, step.calls);
  }
  // Both present handles were closed at once, the zero one too.
  EXPECT_EQ(device.closed, (std::vector<PlatformHandle>{42, 42, 0}));
}

TEST_F(PresenceFixture, AMissingLibraryKeepsStateAndTimerAndSaysSoOnTheStatusLine) {
  device.answers = {Answer::Present, Answer::LibraryMissing, Answer::LibraryMissing};
  monitor.Tick();
  display.calls.clear();
  monitor.Tick();
  // No re-arm: the last period stays. The status line names the cause before the box opens.
  EXPECT_EQ(display.calls, (Calls{"status:1031", "box"}));
  EXPECT_TRUE(monitor.DeviceConnected());
  // The update command is told of the library, not of the device seen before it went.
  EXPECT_EQ(monitor.LastPresence(), Presence::LibraryMissing);
  EXPECT_EQ(device.closed.size(), 1u);

  display.calls.clear();
  monitor.Tick();
  EXPECT_EQ(display.calls, Calls{"status:1031"});  // probed again, silently
  EXPECT_EQ(device.probes, 3);
}

// The box is shown when the library is first found missing, and again only once it has
// loaded in between; every tick probes, and while it is missing each one says so.
TEST_F(PresenceFixture, TheBoxComesOnceForEachTimeTheLibraryGoesMissing) {
  const struct {
    const char* name;
    std::vector<Answer> answers;
    std::vector<Calls> calls;  // one entry per tick
  } CASES[] = {
      {"missing from the start",
       {Answer::LibraryMissing, Answer::LibraryMissing, Answer::LibraryMissing},
       {{"status:1031", "box"}, {"status:1031"}, {"status:1031"}}},
      {"loaded, then missing",
       {Answer::Absent, Answer::LibraryMissing, Answer::LibraryMissing},
       {{"status:1025", "timer:800"}, {"status:1031", "box"}, {"status:1031"}}},
      {"missing, loaded, missing again",
       {Answer::LibraryMissing, Answer::Present, Answer::LibraryMissing, Answer::LibraryMissing},
       {{"status:1031", "box"},
        {"status:1024", "timer:1000"},
        {"status:1031", "box"},
        {"status:1031"}}},
      {"loaded without a device also counts",
       {Answer::LibraryMissing, Answer::LibraryMissing, Answer::Absent, Answer::LibraryMissing},
       {{"status:1031", "box"},
        {"status:1031"},
        {"status:1025", "timer:800"},
        {"status:1031", "box"}}},
  };
  for (const auto& c : CASES) {
    SCOPED_TRACE(c.name);
    ScriptedDevice freshDevice;
    RecordingDisplay freshDisplay;
    PresenceMonitor fresh{freshDevice, freshDisplay};
    for (std::size_t tick = 0; tick < c.answers.size(); ++tick) {
      SCOPED_TRACE("tick " + std::to_string(tick));
      freshDisplay.calls.clear();
      freshDevice.answers = {c.answers[tick]};
      fresh.Tick();
      EXPECT_EQ(freshDisplay.calls, c.calls[tick]);
    }
    EXPECT_EQ(freshDevice.probes, static_cast<int>(c.answers.size()));
  }
}

TEST_F(PresenceFixture, OneFailureBoxAtATimeHoweverManyTicksFailWhileItIsOpen) {
  int nestedTicks = 0;
  display.whileBoxOpen = [&] {
    // Ticks keep arriving in the box's message loop; only the first one opened a box, even
    // when the library loaded in between.
    for (; nestedTicks < 5; ++nestedTicks) {
      device.answers.push_back(nestedTicks == 2 ? Answer::Absent : Answer::LibraryMissing);
      monitor.Tick();
    }
  };
  device.answers = {Answer::LibraryMissing};
  monitor.Tick();
  EXPECT_EQ(std::count(display.calls.begin(), display.calls.end(), "box"), 1);
  EXPECT_EQ(device.probes, 6);

  // It loaded while the box was open: once that box has been closed, the next failing tick
  // shows one again.
  display.whileBoxOpen = nullptr;
  display.calls.clear();
  device.answers = {Answer::LibraryMissing};
  monitor.Tick();
  EXPECT_EQ(display.calls, (Calls{"status:1031", "box"}));
}

TEST_F(PresenceFixture, TicksWhileTheBoxIsOpenStillFollowTheDevice) {
  display.whileBoxOpen = [&] {
    device.answers.push_back(Answer::Present);
    monitor.Tick();
  };
  device.answers = {Answer::LibraryMissing};
  monitor.Tick();
  EXPECT_EQ(display.calls, (Calls{"status:1031", "box", "status:1024", "timer:1000"}));
  EXPECT_TRUE(monitor.DeviceConnected());
}

}  // namespace
