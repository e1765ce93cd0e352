#include "device/presence_monitor.h"

#include "device/presence_check.h"
#include "text/catalog_keys.h"

void PresenceMonitor::Tick() {
  switch (CheckPresence(device)) {
    case Presence::LibraryMissing:
      // The state, the status line and the timer stay as they were: the next tick tries again.
      if (!failureBoxOpen) {
        failureBoxOpen = true;
        display.ShowLibraryUnloaded();
        failureBoxOpen = false;
      }
      return;
    case Presence::Absent:
      deviceConnected = false;
      display.ShowDeviceStatus(KEY_DEVICE_ABSENT);
      display.ArmPresenceTimer(PRESENCE_ABSENT_PERIOD_MS);
      return;
    case Presence::Present:
      deviceConnected = true;
      display.ShowDeviceStatus(KEY_DEVICE_PRESENT);
      display.ArmPresenceTimer(PRESENCE_PRESENT_PERIOD_MS);
      return;
  }
}
