// One probe for the device, its handle closed at once.
#ifndef OSVANE_DEVICE_PRESENCE_CHECK_H
#define OSVANE_DEVICE_PRESENCE_CHECK_H

#include "device/device_link.h"

enum class Presence {
  LibraryMissing,  // the library could not be loaded: nothing is known of the device
  Absent,
  Present,
};

Presence CheckPresence(DeviceAccess& device);

#endif
