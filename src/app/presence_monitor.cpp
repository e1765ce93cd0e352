#include "app/presence_monitor.h"

#include "device/presence_check.h"
#include "text/catalog_keys.h"

void PresenceMonitor::Tick() {
  const Presence found = CheckPresence(device);
  lastPresence = found;
  switch (found) {
    case Presence::LibraryMissing:
      // The presence flag and the timer stay as they were: the next tick tries again. The
      // status line says why nothing is known of the device, before the box opens over it.
      display.ShowDeviceStatus(KEY_LIBRARY_MISSING);
      if (failureBoxDue && !failureBoxOpen) {
        failureBoxDue = false;
        failureBoxOpen = true;
        display.ShowLibraryMissing();
        failureBoxOpen = false;
      }
      return;
    case Presence::Absent:
      failureBoxDue = true;
      deviceConnected = false;
      display.ShowDeviceStatus(KEY_DEVICE_ABSENT);
      display.ArmPresenceTimer(PRESENCE_ABSENT_PERIOD_MS);
      return;
    case Presence::Present:
      failureBoxDue = true;
      deviceConnected = true;
      display.ShowDeviceStatus(KEY_DEVICE_PRESENT);
      display.ArmPresenceTimer(PRESENCE_PRESENT_PERIOD_MS);
      return;
  }
}
