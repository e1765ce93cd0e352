#include "cli/presence_wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>

#include "platform/console.h"
#include "stream_capture.h"

namespace {

// Answers the probes in turn, then goes on with the last answer.
class ScriptedDevice : public DeviceAccess {
 public:
  std::deque<Presence> answers;
  int probes = 0;

  DeviceCallResult ProbeDevice() override {
    ++probes;
    const Presence answer = answers.front();
    if (answers.size() > 1) {
      answers.pop_front();
    }
    if (answer == Presence::LibraryMissing) {
      return {false, INVALID_PLATFORM_HANDLE};
    }
    return {true, answer == Presence::Present ? 42 : INVALID_PLATFORM_HANDLE};
  }
  DeviceCallResult OpenPipe() override { return {}; }
  void CloseHandle(PlatformHandle) override {}
};

const std::string ABSENT = "[1025] ";
const std::string PRESENT = "[1024] ";

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST(WaitWhile, EndsWhenTheStatusChangesAndShowsEachChangeOnce) {
  ScriptedDevice device;
  device.answers = {Presence::Absent, Presence::Absent, Presence::Present};
  std::atomic<bool> stop{false};
  StreamCapture out;
  PresenceLines display(false, out.Stream());
  const Presence seen =
      WaitWhile(device, Presence::Absent, Presence::Absent, NO_DEADLINE, stop, display);
  EXPECT_EQ(seen, Presence::Present);
  EXPECT_EQ(device.probes, 3);
  const std::string text = out.Text();
  EXPECT_EQ(Count(text, ABSENT), 1u) << text;
  EXPECT_EQ(Count(text, PRESENT), 1u) << text;
  EXPECT_LT(text.find(ABSENT), text.find(PRESENT)) << text;

  // The same display waiting for the unplug: "present" is not shown again.
  device.answers = {Presence::Present, Presence::LibraryMissing};
  EXPECT_EQ(WaitWhile(device, Presence::Present, Presence::Present, NO_DEADLINE, stop, display),
            Presence::LibraryMissing);
  EXPECT_EQ(Count(out.Text(), PRESENT), 1u) << out.Text();
}

TEST(WaitWhile, EndsAtTheDeadlineOrAtAStopAndIsSilentWhenQuiet) {
  ScriptedDevice device;
  device.answers = {Presence::Absent};
  std::atomic<bool> stop{false};
  StreamCapture out;
  PresenceLines quiet(true, out.Stream());
  const std::uint64_t started = MonotonicMilliseconds();
  EXPECT_EQ(WaitWhile(device, Presence::Absent, Presence::Absent, started + 300, stop, quiet),
            Presence::Absent);
  EXPECT_GE(MonotonicMilliseconds() - started, 300u);
  EXPECT_GE(device.probes, 1);
  EXPECT_EQ(out.Text(), "");

  // Raised before: not one look more.
  stop.store(true);
  device.probes = 0;
  PresenceLines display(false, out.Stream());
  EXPECT_EQ(WaitWhile(device, Presence::Absent, Presence::Absent, NO_DEADLINE, stop, display),
            Presence::Absent);
  EXPECT_EQ(device.probes, 0);
  EXPECT_EQ(Count(out.Text(), ABSENT), 1u);  // the status it was given is still shown
}

}  // namespace
