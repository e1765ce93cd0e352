#include "cli/exit_codes.h"

#include <gtest/gtest.h>

#include "cli/transfer_end.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

// Every outcome of the update command, the key the core shows for it and the exit code.
TEST(ExitCodes, EveryUpdateOutcomeMapsOntoItsCodeAndAgreesWithItsKey) {
  struct Case {
    UpdateOutcome outcome;
    const char* key;
    int code;
  };
  const Case cases[] = {
      {UpdateOutcome::NoFileChosen, "1020", 3},
      {UpdateOutcome::CannotOpen, "1020", 3},
      {UpdateOutcome::TooShort, "1023", 4},
      {UpdateOutcome::NotAnUpdateFile, "1022", 4},
      {UpdateOutcome::MadeForUart, "1022", 4},
      {UpdateOutcome::NoDevice, "1021", 5},
      {UpdateOutcome::LibraryMissing, "1031", 6},
      {UpdateOutcome::InvalidPipe, "1034", 7},
      {UpdateOutcome::AnotherUpdate, "1035", 10},   // another update holds the lock
      {UpdateOutcome::LockUnsafe, "1037", 10},      // the lock cannot be taken safely
      {UpdateOutcome::NotExpectedFile, "1036", 4},  // refused as a file that fails its tests
      {UpdateOutcome::LoadFailed, nullptr, 9},
      {UpdateOutcome::WorkerNotStarted, nullptr, 9},
      {UpdateOutcome::Busy, nullptr, 1},
      {UpdateOutcome::Started, nullptr, 1},  // the transfer's outcome decides, never this
  };
  for (const Case& c : cases) {
    const int outcome = static_cast<int>(c.outcome);
    EXPECT_EQ(ExitCodeFor(c.outcome), c.code) << outcome;
    const char* key = MessageKeyFor(c.outcome);
    if (c.key == nullptr) {
      EXPECT_EQ(key, nullptr) << outcome;
    } else {
      ASSERT_NE(key, nullptr) << outcome;
      EXPECT_STREQ(key, c.key) << outcome;
      // The header tests' refusals give the same key and code through either path.
      for (HeaderVerdict verdict :
           {HeaderVerdict::TooShort, HeaderVerdict::NotAnUpdateFile, HeaderVerdict::MadeForUart}) {
        if (OutcomeFor(verdict) == c.outcome) {
          EXPECT_EQ(ExitCodeFor(verdict), c.code);
          EXPECT_STREQ(MessageKeyFor(OutcomeFor(verdict)), key);
        }
      }
    }
  }
}

// Each keyed outcome's exit code is the one whose line in flash's help names that key: the
// outcomes' table and the help table tell one story.
TEST(ExitCodes, EveryKeyedOutcomeIsNamedInTheHelpLineOfItsCode) {
  for (std::size_t i = 0; i < UPDATE_OUTCOME_COUNT; ++i) {
    const UpdateOutcomeRow& row = UPDATE_OUTCOMES[i];
    if (row.key == nullptr) {
      continue;
    }
    SCOPED_TRACE(row.key);
    const std::string named = "[" + std::string(row.key) + "]";
    for (std::size_t code = 0; code < EXIT_CODE_DESCRIPTION_COUNT; ++code) {
      const char* flash = EXIT_CODE_DESCRIPTIONS[code].flash;
      const bool names = flash != nullptr && std::strstr(flash, named.c_str()) != nullptr;
      EXPECT_EQ(names, EXIT_CODE_DESCRIPTIONS[code].code == row.exitCode) << code;
    }
  }
}

// A transfer's three ends: what the last line, the record and the exit code say of each.
TEST(TransferEnds, CompleteCutShortAndStoppedEachTheirOwn) {
  const struct {
    TransferOutcome outcome;
    bool stopRequested;
    const char* key;
    const char* countsKey;
    const char* record;
    int code;
    EndTone tone;
  } cases[] = {
      {TransferOutcome::Complete, false, "1030", "1101", "complete", 0, EndTone::Good},
      // A stop asked for after the last byte went out does not undo a whole image.
      {TransferOutcome::Complete, true, "1030", "1101", "complete", 0, EndTone::Good},
      {TransferOutcome::CutShort, false, "1032", "1102", "cut-short", 8, EndTone::Bad},
      // Stopped on request: not the receiver's fault, which the cut-short text would say.
      {TransferOutcome::CutShort, true, "1104", "1103", "stopped", 8, EndTone::Bad},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.outcome) << " " << c.stopRequested);
    const TransferEndRow& end = TransferEndFor(c.outcome, c.stopRequested);
    EXPECT_STREQ(end.key, c.key);
    EXPECT_STREQ(end.countsKey, c.countsKey);
    EXPECT_STREQ(end.recordOutcome, c.record);
    EXPECT_EQ(end.exitCode, c.code);
    EXPECT_EQ(end.tone, c.tone);
  }
}

TEST(ExitCodes, TransferPresenceAndHeaderVerdict) {
  EXPECT_EQ(ExitCodeFor(TransferOutcome::Complete), 0);
  EXPECT_EQ(ExitCodeFor(TransferOutcome::CutShort), 8);
  EXPECT_EQ(ExitCodeFor(Presence::Present), 0);
  EXPECT_EQ(ExitCodeFor(Presence::Absent), 5);
  EXPECT_EQ(ExitCodeFor(Presence::LibraryMissing), 6);
  EXPECT_EQ(ExitCodeFor(HeaderVerdict::Passes), 0);
  EXPECT_EQ(ExitCodeFor(HeaderVerdict::TooShort), 4);
  EXPECT_EQ(ExitCodeFor(HeaderVerdict::NotAnUpdateFile), 4);
  EXPECT_EQ(ExitCodeFor(HeaderVerdict::MadeForUart), 4);
}

// A record asked for and not written takes away the success of a run, and no other end's code.
TEST(ExitCodes, ARecordNotWrittenEndsNoRunWithSuccess) {
  const struct {
    int code;
    bool written;
    int expected;
  } cases[] = {
      {EXIT_COMPLETE, true, EXIT_COMPLETE},    {EXIT_COMPLETE, false, EXIT_RECORD_NOT_WRITTEN},
      {EXIT_CUT_SHORT, false, EXIT_CUT_SHORT}, {EXIT_NO_DEVICE, false, EXIT_NO_DEVICE},
      {EXIT_USAGE, false, EXIT_USAGE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordExitCode(c.code, c.written), c.expected) << c.code << " " << c.written;
  }
}

TEST(ExitCodes, HelpListsEachCodeOnceInOrder) {
  std::set<int> seen;
  for (std::size_t i = 0; i < EXIT_CODE_DESCRIPTION_COUNT; ++i) {
    EXPECT_EQ(EXIT_CODE_DESCRIPTIONS[i].code, static_cast<int>(i));
    EXPECT_TRUE(seen.insert(EXIT_CODE_DESCRIPTIONS[i].code).second);
    EXPECT_GT(std::strlen(EXIT_CODE_DESCRIPTIONS[i].meaning), 0u);
  }
  EXPECT_EQ(seen.size(), 12u);
  const std::string list = ExitCodeList();
  EXPECT_EQ(list.rfind("Exit codes:\n", 0), 0u);
  // The codes right-aligned, so that 0 and 10 start their texts in one column.
  EXPECT_NE(list.find("\n   5  no receiver is connected [1021]\n"), std::string::npos) << list;
  EXPECT_NE(list.find("\n   8  the transfer was cut short [1032] or stopped on request [1104]\n"),
            std::string::npos)
      << list;
  EXPECT_NE(list.find("\n  10  another update is running"), std::string::npos) << list;
}

// Each command's help names the codes that the command can give, and only those.
TEST(ExitCodes, EachCommandsHelpNamesItsOwnCodes) {
  const struct {
    const char* command;
    std::set<int> codes;
    const char* zero;
  } cases[] = {
      {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "flash: the whole image was sent; inspect: "},
      {"inspect", {0, 1, 2, 3, 4, 9}, "the header passes every test"},
      {"probe", {0, 1, 2, 5, 6}, "the receiver is connected"},
      {"flash", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, "the whole image was sent"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const std::string list = ExitCodeList(c.command);
    std::set<int> listed;
    std::size_t at = list.find('\n');
    while (at != std::string::npos && at + 1 < list.size()) {
      listed.insert(std::atoi(list.c_str() + at + 1));
      EXPECT_EQ(list.compare(at + 5, 2, "  "), 0) << list;  // four columns for the code
      at = list.find('\n', at + 1);
    }
    EXPECT_EQ(listed, c.codes) << list;
    EXPECT_NE(list.find("   0  " + std::string(c.zero)), std::string::npos) << list;
  }
  EXPECT_NE(ExitCodeList("flash").find("stopped on request"), std::string::npos);
  EXPECT_EQ(ExitCodeList("probe").find("[1020]"), std::string::npos);
}
