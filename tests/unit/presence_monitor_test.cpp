// The presence poll against a scripted device and a display that records what it is told.
#include "device/presence_monitor.h"

#include <gtest/gtest.h>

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

class RecordingDisplay : public PresenceDisplay {
 public:
  std::vector<std::string> calls;
  // Runs inside the failure box, as the ticks that arrive while it is open do.
  std::function<void()> whileBoxOpen;

  void ShowDeviceStatus(const char* key) override { calls.push_back(std::string("status:") + key); }
  void ArmPresenceTimer(std::uint32_t periodMs) override {
    calls.push_back("timer:" + std::to_string(periodMs));
  }
  void ShowLibraryUnloaded() override {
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
  for (const Step& step : steps) {
    display.calls.clear();
    device.answers = {step.answer};
    monitor.Tick();
    EXPECT_EQ(monitor.DeviceConnected(), step.connected);
    EXPECT_EQ(display.calls, step.calls);
  }
  // Both present handles were closed at once, the zero one too.
  EXPECT_EQ(device.closed, (std::vector<PlatformHandle>{42, 42, 0}));
}

TEST_F(PresenceFixture, AMissingLibraryChangesNothingButShowsTheBox) {
  device.answers = {Answer::Present, Answer::LibraryMissing};
  monitor.Tick();
  display.calls.clear();
  monitor.Tick();
  EXPECT_EQ(display.calls, Calls{"box"});  // no status, no re-arm: the last period stays
  EXPECT_TRUE(monitor.DeviceConnected());
  EXPECT_EQ(device.closed.size(), 1u);
}

TEST_F(PresenceFixture, OneFailureBoxAtATimeHoweverManyTicksFailWhileItIsOpen) {
  int nestedTicks = 0;
  display.whileBoxOpen = [&] {
    // Ticks keep arriving in the box's message loop; only the first one opened a box.
    for (; nestedTicks < 5; ++nestedTicks) {
      device.answers.push_back(Answer::LibraryMissing);
      monitor.Tick();
    }
  };
  device.answers = {Answer::LibraryMissing};
  monitor.Tick();
  EXPECT_EQ(display.calls, Calls{"box"});
  EXPECT_EQ(device.probes, 6);

  // Once it has been closed, the next failing tick shows one again.
  display.whileBoxOpen = nullptr;
  display.calls.clear();
  device.answers = {Answer::LibraryMissing};
  monitor.Tick();
  EXPECT_EQ(display.calls, Calls{"box"});
}

TEST_F(PresenceFixture, TicksWhileTheBoxIsOpenStillFollowTheDevice) {
  display.whileBoxOpen = [&] {
    device.answers.push_back(Answer::Present);
    monitor.Tick();
  };
  device.answers = {Answer::LibraryMissing};
  monitor.Tick();
  EXPECT_EQ(display.calls, (Calls{"box", "status:1024", "timer:1000"}));
  EXPECT_TRUE(monitor.DeviceConnected());
}

}  // namespace
