#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "device/presence_check.h"
#include "platform/console_text.h"
#include "text/catalog_keys.h"

int RunProbe() {
  DeviceLink device;
  const Presence presence = CheckPresence(device);
  switch (presence) {
    case Presence::Present:
      WriteText(stdout, "present: " + KeyedText(KEY_DEVICE_PRESENT) + "\n");
      break;
    case Presence::Absent:
      WriteText(stdout, "absent: " + KeyedText(KEY_DEVICE_ABSENT) + "\n");
      break;
    case Presence::LibraryMissing:
      PrintError(KeyedText(KEY_LIBRARY_MISSING));
      break;
  }
  std::fflush(stdout);
  return ExitCodeFor(presence);
}
