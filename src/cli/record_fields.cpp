#include "cli/record_fields.h"

#include <chrono>
#include <cstdio>

#include "version.h"

namespace {

// The civil date of a day counted from 1970-01-01 (the proleptic Gregorian calendar), without
// the C library's gmtime, which is not thread-safe everywhere.
void CivilDate(std::int64_t days, std::int64_t* year, unsigned* month, unsigned* day) {
  days += 719468;  // from 0000-03-01, so that a leap day ends its year
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;  // March is 0
  *day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  *month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  *year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (*month <= 2 ? 1 : 0);
}

std::int64_t FloorDivide(std::int64_t value, std::int64_t by) {
  const std::int64_t quotient = value / by;
  return quotient * by > value ? quotient - 1 : quotient;
}

}  // namespace

std::int64_t UnixMillisecondsNow() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string IsoUtcTime(std::int64_t unixMilliseconds) {
  const std::int64_t days = FloorDivide(unixMilliseconds, 86400000);
  const std::int64_t inDay = unixMilliseconds - days * 86400000;
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilDate(days, &year, &month, &day);
  if (year < 0 || year > 9999) {
    year = year < 0 ? 0 : 9999;  // beyond what four digits hold: the nearest they do
  }
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<long long>(year), month, day, static_cast<long long>(inDay / 3600000),
                static_cast<long long>(inDay / 60000 % 60),
                static_cast<long long>(inDay / 1000 % 60), static_cast<long long>(inDay % 1000));
  return text;
}

void BeginRecord(JsonObject& json, const char* kind, std::int64_t unixMilliseconds) {
  json.Field("schema", RECORD_SCHEMA_VERSION);
  json.Field("record", kind);
  json.Field("time", IsoUtcTime(unixMilliseconds != 0 ? unixMilliseconds : UnixMillisecondsNow()));
}

void BeginOutcomeRecord(JsonObject& json, const char* kind, std::int64_t unixMilliseconds,
                        const char* outcome, const char* key, const std::string& text) {
  BeginRecord(json, kind, unixMilliseconds);
  json.Field("outcome", outcome);
  json.Field("key", key);
  json.Field("text", text);
}

std::string EndRecord(JsonObject& json) {
  json.Field("version", OSVANE_VERSION_STRING);
  return json.Text();
}
