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
      WriteMessage(stdout, "present: " + KeyedText(KEY_DEVICE_PRESENT));
      break;
    case Presence::Absent:
      WriteMessage(stdout, "absent: " + KeyedText(KEY_DEVICE_ABSENT));
      break;
    case Presence::LibraryMissing:
      PrintError(KeyedText(KEY_LIBRARY_MISSING));
      break;
  }
  std::fflush(stdout);
  return ExitCodeFor(presence);
}
