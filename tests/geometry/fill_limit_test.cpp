#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "geometry/gradient_geometry.h"

namespace {

struct LimitCase {
  const char* name;
  std::int32_t position, upperBound, width;
  std::int32_t expected;
};

TEST(FillLimit, ScalesThePositionByTheUpperBound) {
  constexpr std::int32_t MAX = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t MIN = std::numeric_limits<std::int32_t>::min();
  const LimitCase cases[] = {
      {"half of 256", 50, 100, 256, 128},
      {"half of an odd width truncates", 50, 100, 337, 168},
      {"full", 100, 100, 451, 451},
      {"1 of 100 on a bar narrower than 100", 1, 100, 99, 0},
      {"zero width", 70, 100, 0, 0},
      {"negative position truncates toward zero", -1, 3, 100, -33},
      {"single precision lifts a quotient just below 1", (1 << 26) - 1, 1 << 26, 1, 1},
      {"single precision rounds a wide product", 1, 1, (1 << 24) + 1, 1 << 24},
      {"upper bound 0 saturates", 5, 0, 100, MAX},
      {"upper bound 0 saturates below", -5, 0, 100, MIN},
      {"0 of 0 is no limit", 0, 0, 100, 0},
  };
  for (const LimitCase& c : cases) {
    EXPECT_EQ(FillLimit(c.position, c.upperBound, c.width), c.expected) << c.name;
  }
}

// An independent judge in exact integers: floor(p * w / u), lifted by one where the quotient
// lies within half a float step below the next integer (ties go to the even, larger float).
// Exact as long as u <= 2^26 and w <= 2^11: then no quotient lies near enough to a float
// boundary for the double steps in between to matter.
std::int64_t ExactFillLimit(std::int64_t position, std::int64_t upperBound, std::int64_t width) {
  const std::int64_t product = position * width;
  const std::int64_t whole = product / upperBound;
  const std::int64_t next = whole + 1;
  int binade = -1;  // the floats just below `next` lie in [2^binade, 2^(binade+1))
  while ((std::int64_t{1} << (binade + 1)) < next) {
    ++binade;
  }
  const std::int64_t scale = std::int64_t{1} << (24 - binade);  // 1 / half a float step
  return product * scale >= (next * scale - 1) * upperBound ? next : whole;
}

TEST(FillLimit, AgreesWithExactArithmeticThroughSinglePrecision) {
  int lifted = 0;  // cases where only single precision gives the larger value
  auto check = [&lifted](std::int32_t position, std::int32_t upperBound, std::int32_t width) {
    const std::int64_t expected = ExactFillLimit(position, upperBound, width);
    lifted += expected != static_cast<std::int64_t>(position) * width / upperBound;
    ASSERT_EQ(FillLimit(position, upperBound, width), expected)
        << position << " of " << upperBound << " on " << width;
  };

  const std::int32_t widths[] = {1, 2, 3, 7, 100, 255, 256, 337, 451, 2047};
  for (std::int32_t upperBound = 1; upperBound <= 256; ++upperBound) {
    for (std::int32_t position = 0; position <= upperBound; ++position) {
      for (std::int32_t width : widths) {
        check(position, upperBound, width);
      }
    }
  }
  // Long ranges, probed just below and at every column boundary.
  const std::int32_t longRanges[] = {(1 << 24) - 1, 1 << 24,       (1 << 24) + 1, (1 << 25) + 1,
                                     50000017,      (1 << 26) - 1, 1 << 26};
  for (std::int32_t upperBound : longRanges) {
    for (std::int32_t width : widths) {
      for (std::int64_t column = 1; column <= width; ++column) {
        const std::int64_t boundary = column * upperBound / width;
        for (std::int64_t position = boundary - 2; position <= boundary + 1; ++position) {
          check(static_cast<std::int32_t>(std::clamp<std::int64_t>(position, 0, upperBound)),
                upperBound, width);
        }
      }
    }
  }
  EXPECT_GT(lifted, 0) << "the probes never reached a float rounding boundary";
}

}  // namespace
