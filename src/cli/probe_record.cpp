#include "cli/probe_record.h"

#include "cli/exit_codes.h"
#include "cli/json_text.h"
#include "cli/record_fields.h"
#include "text/catalog_keys.h"

ProbeRecord ProbeRecordFor(Presence presence, const MessageLookup& lookup) {
  ProbeRecord record;
  record.looked = true;
  record.libraryLoaded = presence != Presence::LibraryMissing;
  record.present = presence == Presence::Present;
  switch (presence) {
    case Presence::Present:
      record.outcome = "present";
      record.key = KEY_DEVICE_PRESENT;
      break;
    case Presence::Absent:
      record.outcome = "absent";
      record.key = KEY_DEVICE_ABSENT;
      break;
    case Presence::LibraryMissing:
      record.outcome = "library-missing";
      record.key = KEY_LIBRARY_MISSING;
      break;
  }
  record.text = lookup(record.key);
  record.exitCode = ExitCodeFor(presence);
  return record;
}

ProbeRecord ProbeRefusal(const std::string& reason, int exitCode) {
  ProbeRecord record;
  record.text = reason;
  record.exitCode = exitCode;
  return record;
}

std::string ProbeRecordJson(const ProbeRecord& record) {
  JsonObject json;
  BeginOutcomeRecord(json, RECORD_PROBE, record.timeMs, record.outcome, record.key, record.text);
  if (record.looked) {
    json.Field("libraryLoaded", record.libraryLoaded);
  } else {
    json.Null("libraryLoaded");
  }
  // Without the library nobody can tell whether a receiver is there.
  if (record.looked && record.libraryLoaded) {
    json.Field("present", record.present);
  } else {
    json.Null("present");
  }
  json.Field("exitCode", static_cast<std::int64_t>(record.exitCode));
  return EndRecord(json);
}
