#include "cli/record_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "version.h"

TEST(RecordFields, IsoUtcTimeAtTheCalendarsEdges) {
  const struct {
    std::int64_t ms;
    const char* expected;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {86399999, "1970-01-01T23:59:59.999Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {951782400000, "2000-02-29T00:00:00.000Z"},  // a leap day of a century year
      {951868800000, "2000-03-01T00:00:00.000Z"},
      {4107542400000, "2100-03-01T00:00:00.000Z"},  // 2100 is no leap year: no 29 February
      {1797663600123, "2026-12-19T07:00:00.123Z"},
      {1798761599999, "2026-12-31T23:59:59.999Z"},
      {253402300799999, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsoUtcTime(c.ms), c.expected) << c.ms;
  }
}

TEST(RecordFields, EveryRecordBeginsWithItsSchemaKindAndTimeAndEndsWithTheVersion) {
  JsonObject json;
  BeginRecord(json, RECORD_FLASH, 1797663600123);
  json.Field("outcome", "complete");
  EXPECT_EQ(EndRecord(json),
            "{\"schema\":1,\"record\":\"flash\",\"time\":\"2026-12-19T07:00:00.123Z\","
            "\"outcome\":\"complete\",\"version\":\"" OSVANE_VERSION_STRING "\"}");

  // Without a time of its own, the record takes the clock's, to the millisecond.
  const std::int64_t before = UnixMillisecondsNow();
  JsonObject now;
  BeginRecord(now, RECORD_INSPECT, 0);
  const std::string text = EndRecord(now);
  const std::int64_t after = UnixMillisecondsNow();
  const std::size_t at = text.find("\"time\":\"");
  ASSERT_NE(at, std::string::npos) << text;
  const std::string time = text.substr(at + 8, 24);
  EXPECT_TRUE(IsoUtcTime(before) <= time && time <= IsoUtcTime(after)) << text;
}
