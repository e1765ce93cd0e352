#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "cli/presence_wait.h"
#include "device/presence_check.h"
#include "platform/console.h"
#include "text/catalog_keys.h"

int RunProbe() {
  // Nothing here looks at a stop flag: Ctrl+C ends probe as it ends any program.
  RestoreUsualSignals();
  DeviceLink device;
  const Presence presence = CheckPresence(device);
  switch (presence) {
    case Presence::Present:
      WriteMessage(stdout, PresenceLine(true));
      break;
    case Presence::Absent:
      WriteMessage(stdout, PresenceLine(false));
      break;
    case Presence::LibraryMissing:
      PrintError(KeyedText(KEY_LIBRARY_MISSING));
      break;
  }
  std::fflush(stdout);
  return ExitCodeFor(presence);
}
