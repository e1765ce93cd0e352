#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "device/presence_check.h"
#include "text/catalog_keys.h"

int RunProbe() {
  DeviceLink device;
  const Presence presence = CheckPresence(device);
  switch (presence) {
    case Presence::Present:
      std::printf("present: %s\n", KeyedText(KEY_DEVICE_PRESENT).c_str());
      break;
    case Presence::Absent:
      std::printf("absent: %s\n", KeyedText(KEY_DEVICE_ABSENT).c_str());
      break;
    case Presence::LibraryMissing:
      PrintError(KeyedText(KEY_LIBRARY_MISSING));
      break;
  }
  std::fflush(stdout);
  return ExitCodeFor(presence);
}
