// The fields that every JSON record of osvane-cli carries, whatever the command: the schema's
// version, the kind of record and the moment it was written first, the tool's version last.
// The vocabulary is written down in record_schema.json.
#ifndef OSVANE_CLI_RECORD_FIELDS_H
#define OSVANE_CLI_RECORD_FIELDS_H

#include <cstdint>
#include <string>

#include "cli/json_text.h"

// Raised whenever a field changes its name or meaning, or one is removed.
constexpr std::int64_t RECORD_SCHEMA_VERSION = 1;

// The values of "record".
constexpr const char* RECORD_INSPECT = "inspect";
constexpr const char* RECORD_FLASH = "flash";
constexpr const char* RECORD_SUMMARY = "summary";
constexpr const char* RECORD_PROBE = "probe";

// Milliseconds since 1970-01-01 00:00 UTC, from the system's clock.
std::int64_t UnixMillisecondsNow();

// "2026-12-19T07:00:00.123Z": ISO 8601 in UTC, to the millisecond. Years 0 to 9999.
std::string IsoUtcTime(std::int64_t unixMilliseconds);

// "schema", "record" and "time" (`unixMilliseconds`, or now when it is 0), in that order.
void BeginRecord(JsonObject& json, const char* kind, std::int64_t unixMilliseconds);
// BeginRecord, then "outcome", "key" (nullptr gives null) and "text": how a command ended.
void BeginOutcomeRecord(JsonObject& json, const char* kind, std::int64_t unixMilliseconds,
                        const char* outcome, const char* key, const std::string& text);
// "version", the tool's, and the object's text.
std::string EndRecord(JsonObject& json);

#endif
