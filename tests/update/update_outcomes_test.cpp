#include "update/update_outcomes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {

constexpr int FIRST_OUTCOME = static_cast<int>(UpdateOutcome::Started);
constexpr int LAST_OUTCOME = static_cast<int>(UpdateOutcome::WorkerNotStarted);

// One row for every outcome, and each row says the end one way: a catalog key or plain words,
// never both and never neither; a refusal's record for all but the one that starts a transfer.
TEST(UpdateOutcomes, EveryOutcomeHasOneRowThatTellsItOneWay) {
  std::set<int> seen;
  for (std::size_t i = 0; i < UPDATE_OUTCOME_COUNT; ++i) {
    const UpdateOutcomeRow& row = UPDATE_OUTCOMES[i];
    const int outcome = static_cast<int>(row.outcome);
    SCOPED_TRACE(outcome);
    EXPECT_TRUE(seen.insert(outcome).second) << "a second row";
    EXPECT_EQ(&UpdateOutcomeRowFor(row.outcome), &row);
    EXPECT_EQ(MessageKeyFor(row.outcome), row.key);
    EXPECT_EQ(ExitCodeFor(row.outcome), row.exitCode);
    if (row.outcome == UpdateOutcome::Started) {
      // The transfer's end decides; nothing may take this row's code for a real end.
      EXPECT_EQ(row.key, nullptr);
      EXPECT_EQ(row.recordOutcome, nullptr);
      EXPECT_EQ(row.exitCode, EXIT_INTERNAL_FAILURE);
      continue;
    }
    EXPECT_STREQ(row.recordOutcome, FLASH_REFUSED);
    EXPECT_NE(row.key == nullptr, row.failureText == nullptr);
    EXPECT_NE(row.exitCode, EXIT_COMPLETE);
    EXPECT_NE(row.exitCode, EXIT_USAGE);
    EXPECT_NE(row.exitCode, EXIT_CUT_SHORT);
  }
  for (int outcome = FIRST_OUTCOME; outcome <= LAST_OUTCOME; ++outcome) {
    EXPECT_EQ(seen.count(outcome), 1u) << "no row for outcome " << outcome;
  }
  EXPECT_EQ(seen.size(), UPDATE_OUTCOME_COUNT);
}

}  // namespace
