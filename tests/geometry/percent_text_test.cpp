#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "geometry/gradient_geometry.h"

namespace {

struct PercentCase {
  std::int32_t position, upperBound;
  const char* expected;
};

TEST(PercentText, RoundsHalvesToEvenOnEveryRuntime) {
  const PercentCase cases[] = {
      {50, 100, "50%"}, {0, 100, "0%"},  {100, 100, "100%"},
      {1, 100, "1%"},   {2, 3, "67%"},   {1, 8, "12%"},
      {3, 8, "38%"},    {1, 200, "0%"},  {3, 200, "2%"},
      {-1, 8, "-12%"},  {-3, 8, "-38%"}, {-1, 300, "-0%"},
      {0, -5, "-0%"},   {7, -8, "-88%"}, {2147483647, 1, "214748364700%"},
      {0, 0, ""},       {1, 0, ""},
  };
  for (const PercentCase& c : cases) {
    EXPECT_EQ(PercentText(c.position, c.upperBound), c.expected)
        << c.position << " of " << c.upperBound;
  }
}

#ifndef _WIN32
// glibc's printf rounds the exact double half to even: the text must match it everywhere.
// (Microsoft runtimes differ on halves, so this judge runs natively only.)
TEST(PercentText, MatchesGlibcPrintf) {
  for (std::int32_t upperBound = -40; upperBound <= 400; ++upperBound) {
    if (upperBound == 0) {
      continue;
    }
    for (std::int32_t position = -300; position <= 300; ++position) {
      char printed[64];
      std::snprintf(printed, sizeof printed, "%.0f%%",
                    static_cast<double>(position) * 100.0 / upperBound);
      ASSERT_EQ(PercentText(position, upperBound), printed) << position << " of " << upperBound;
    }
  }
}
#endif

}  // namespace
