#include <cstdio>

#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/flash_report.h"
#include "cli/message_text.h"
#include "cli/presence_wait.h"
#include "cli/probe_record.h"
#include "device/presence_check.h"
#include "platform/console.h"
#include "text/catalog_keys.h"

int RefuseProbe(bool json, int exitCode, const std::string& message) {
  PrintError(message);
  if (json) {
    // The record keeps the reason alone, not the hint that follows it.
    WriteRecordLine(stdout,
                    ProbeRecordJson(ProbeRefusal(message.substr(0, message.find('\n')), exitCode)));
  }
  return exitCode;
}

int RunProbe(bool json) {
  // Nothing here looks at a stop flag: Ctrl+C ends probe as it ends any program.
  RestoreUsualSignals();
  DeviceLink device;
  const Presence presence = CheckPresence(device);
  std::FILE* const human = HumanLineStream(json);
  switch (presence) {
    case Presence::Present:
      WriteMessage(human, PresenceLine(true));
      break;
    case Presence::Absent:
      WriteMessage(human, PresenceLine(false));
      break;
    case Presence::LibraryMissing:
      PrintError(KeyedText(KEY_LIBRARY_MISSING));
      break;
  }
  if (json) {
    WriteRecordLine(stdout, ProbeRecordJson(ProbeRecordFor(presence)));
  }
  std::fflush(stdout);
  return ExitCodeFor(presence);
}
