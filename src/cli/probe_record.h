// The record of `probe --json`: whether the device library loaded and the receiver is there,
// in the vocabulary of record_schema.json.
#ifndef OSVANE_CLI_PROBE_RECORD_H
#define OSVANE_CLI_PROBE_RECORD_H

#include <cstdint>
#include <string>

#include "cli/message_text.h"
#include "device/presence_check.h"

struct ProbeRecord {
  const char* outcome = "refused";  // "present", "absent", "library-missing" or "refused"
  const char* key = nullptr;        // the status line's key, or none
  std::string text;                 // what was found, in words, without the key
  bool looked = false;              // the receiver was looked for: libraryLoaded is known
  bool libraryLoaded = false;
  bool present = false;  // known when the library loaded
  int exitCode = 0;
  std::int64_t timeMs = 0;  // when it was written, ms since 1970 UTC; 0: when it is rendered
};

// What one look at the receiver found.
ProbeRecord ProbeRecordFor(Presence presence, const MessageLookup& lookup = CatalogOrBuiltinText);
// A probe refused before it looked (its arguments): the reason, without the hint that follows.
ProbeRecord ProbeRefusal(const std::string& reason, int exitCode);

// One JSON record, without a line end.
std::string ProbeRecordJson(const ProbeRecord& record);

#endif
