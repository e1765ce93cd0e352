#include "cli/probe_record.h"

#include <gtest/gtest.h>

#include <string>

#include "version.h"

namespace {

std::string Lookup(const char* key) {
  return std::string("text of ") + key;
}

}  // namespace

TEST(ProbeRecord, TellsTheLibraryAndThePresenceOfEachLook) {
  const struct {
    Presence presence;
    const char* fields;
  } cases[] = {
      {Presence::Present,
       "\"outcome\":\"present\",\"key\":\"1024\",\"text\":\"text of 1024\","
       "\"libraryLoaded\":true,\"present\":true,\"exitCode\":0"},
      {Presence::Absent,
       "\"outcome\":\"absent\",\"key\":\"1025\",\"text\":\"text of 1025\","
       "\"libraryLoaded\":true,\"present\":false,\"exitCode\":5"},
      // Without the library nobody can tell: null, not false.
      {Presence::LibraryMissing,
       "\"outcome\":\"library-missing\",\"key\":\"1031\",\"text\":\"text of 1031\","
       "\"libraryLoaded\":false,\"present\":null,\"exitCode\":6"},
  };
  for (const auto& c : cases) {
    ProbeRecord record = ProbeRecordFor(c.presence, Lookup);
    record.timeMs = 1797663600123;
    EXPECT_EQ(
        ProbeRecordJson(record),
        std::string("{\"schema\":1,\"record\":\"probe\",\"time\":\"2026-12-19T07:00:00.123Z\",") +
            c.fields + ",\"version\":\"" OSVANE_VERSION_STRING "\"}");
  }
}

TEST(ProbeRecord, ARefusalOfTheWordsLookedAtNothing) {
  ProbeRecord record = ProbeRefusal("probe takes no file or other word, not 'x'", 2);
  record.timeMs = 1797663600123;
  EXPECT_EQ(ProbeRecordJson(record),
            "{\"schema\":1,\"record\":\"probe\",\"time\":\"2026-12-19T07:00:00.123Z\","
            "\"outcome\":\"refused\",\"key\":null,"
            "\"text\":\"probe takes no file or other word, not 'x'\",\"libraryLoaded\":null,"
            "\"present\":null,\"exitCode\":2,\"version\":\"" OSVANE_VERSION_STRING "\"}");
}
