// The presence poll: on every tick of the window's presence timer it probes for the device,
// records the answer, shows it on the status line and sets the next tick's period.
#ifndef OSVANE_APP_PRESENCE_MONITOR_H
#define OSVANE_APP_PRESENCE_MONITOR_H

#include <cstdint>
#include <optional>

#include "device/device_link.h"
#include "device/presence_check.h"

constexpr std::uint32_t PRESENCE_FIRST_POLL_MS = 100;  // armed when the window opens
constexpr std::uint32_t PRESENCE_ABSENT_PERIOD_MS = 800;
constexpr std::uint32_t PRESENCE_PRESENT_PERIOD_MS = 1000;  // also when an update starts

// What the poll asks of the window that runs it.
class PresenceWindow {
 public:
  virtual ~PresenceWindow() = default;
  // `key` is the "message" catalog key of the status line.
  virtual void ShowDeviceStatus(const char* key) = 0;
  // Replaces the running timer: the next tick comes one full period from now.
  virtual void ArmPresenceTimer(std::uint32_t periodMs) = 0;
  // The modal box with the fixed text for a library that cannot be loaded; returns when the
  // user (or the window's close) has closed it. Ticks go on arriving while it is open.
  virtual void ShowLibraryMissing() = 0;
};

class PresenceMonitor {
 public:
  PresenceMonitor(DeviceAccess& device, PresenceWindow& display)
      : device(device), display(display) {}

  // One tick of the presence timer. A library that cannot be loaded is told once with the
  // box, and once more only after it has loaded again in between; the status line says so
  // at every such tick, and the timer keeps its period.
  void Tick();

  // True when the last probe found the device; false until one has.
  bool DeviceConnected() const { return deviceConnected; }
  // What the last tick found, a library that could not be loaded included; nothing before
  // the first tick.
  std::optional<Presence> LastPresence() const { return lastPresence; }

 private:
  DeviceAccess& device;
  PresenceWindow& display;
  bool deviceConnected = false;
  std::optional<Presence> lastPresence;
  // The failure box runs its own message loop, so further ticks come in while it is open:
  // they must not pile more boxes on top of it.
  bool failureBoxOpen = false;
  // A box over and over would keep the window from ever being used or closed.
  bool failureBoxDue = true;
};

#endif
