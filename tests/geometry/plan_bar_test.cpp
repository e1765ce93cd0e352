#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "bar_test_support.h"
#include "geometry/gradient_geometry.h"

namespace {

constexpr Colour BUTTON_FACE = 0xC0C0C0;
constexpr Colour BACKGROUND = 0x101010;  // no band below has it

BarState State(std::int32_t lower, std::int32_t upper, std::int32_t position,
               bool showPercent = true) {
  BarState state;
  state.lowerBound = lower;
  state.upperBound = upper;
  state.position = position;
  state.backgroundColor = BACKGROUND;
  state.showPercent = showPercent;
  return state;
}

BarState GreenFall(BarState state) {
  state.startColor = 0x808000;
  state.endColor = 0x800000;
  return state;
}

struct PlanCase {
  const char* name;
  BarState state;
  std::int32_t width;
  bool flat;
  bool blank;
  bool percent;
  const char* text;
  std::int32_t colouredEnd;  // columns [0, end) show bands, the rest the background
};

TEST(PlanBar, ComposesFillsAndTextFromTheState) {
  const PlanCase cases[] = {
      {"half way", GreenFall(State(0, 100, 50)), 256, false, false, true, "50%", 130},
      {"at the lower bound: background only, blanked", GreenFall(State(0, 100, 0)), 256, false,
       true, true, "0%", 0},
      {"at the upper bound: every band", GreenFall(State(0, 100, 100)), 256, false, false, true,
       "100%", 256},
      {"text planned but not shown", GreenFall(State(0, 100, 50, false)), 256, false, false, false,
       "50%", 130},
      {"1 of 100 on 80 px: no band, text still shown", State(0, 100, 1), 80, false, false, true,
       "1%", 0},
      {"the divisor is the upper bound, not the range", State(50, 100, 50), 337, false, true, true,
       "50%", 169},
      {"negative lower bound: band 0 shows before the limit", GreenFall(State(-50, 100, -10)), 256,
       false, false, true, "-10%", 2},
      {"above the range", State(0, 100, 109), 256, true, false, false, "", 0},
      {"below the range", State(0, 100, -1), 256, true, false, false, "", 0},
      {"upper bound 0", State(-10, 0, -5), 256, true, false, false, "", 0},
      {"inverted range", State(80, 50, 60), 256, true, false, false, "", 0},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const BarPicture picture = PlanBar(c.state, c.width, 20, BUTTON_FACE);
    EXPECT_EQ(picture.flat, c.flat);
    EXPECT_EQ(picture.blank, c.blank);
    EXPECT_EQ(picture.percent, c.percent);
    if (c.percent) {
      EXPECT_EQ(picture.percentText, c.text);
    }
    const std::vector<std::optional<Colour>> columns = ColumnsOf(picture, c.width);
    if (c.flat) {
      EXPECT_EQ(picture.flatColour, BUTTON_FACE);
      EXPECT_TRUE(picture.fills.empty());
      EXPECT_EQ(columns, std::vector<std::optional<Colour>>(c.width, BUTTON_FACE));
      continue;
    }
    EXPECT_EQ(ColouredEnd(columns, BACKGROUND), c.colouredEnd);
    for (std::int32_t x = c.colouredEnd; x < c.width; ++x) {
      ASSERT_EQ(columns[x], BACKGROUND) << "column " << x;
    }
  }
}

struct ColumnCase {
  const char* name;
  std::int32_t x;
  std::optional<Colour> expected;
};

TEST(ColumnColour, TheLastFillOverAColumnWins) {
  constexpr Colour A = 0x0000AA, B = 0x00BB00, C = 0xCC0000, D = 0xDDDDDD;
  const BarPicture picture = PictureOf(
      {{{0, 0, 10, 20}, A}, {{5, 0, 8, 20}, B}, {{12, 0, 25, 20}, C}, {{3, 0, 3, 20}, D}});
  const ColumnCase cases[] = {
      {"first fill alone", 0, A},
      {"later fill over the first", 5, B},
      {"right edge is exclusive", 8, A},
      {"empty fill covers nothing", 3, A},
      {"gap between fills", 10, std::nullopt},
      {"last column", 19, C},
      {"past the width, though a fill reaches it", 20, std::nullopt},
      {"left of the bar", -1, std::nullopt},
  };
  for (const ColumnCase& c : cases) {
    EXPECT_EQ(ColumnColour(picture, c.x, 20), c.expected) << c.name;
  }

  BarPicture flat;
  flat.flat = true;
  flat.flatColour = BUTTON_FACE;
  EXPECT_EQ(ColumnColour(flat, 0, 20), BUTTON_FACE);
  EXPECT_EQ(ColumnColour(flat, 19, 20), BUTTON_FACE);
  EXPECT_EQ(ColumnColour(flat, 20, 20), std::nullopt);
}

}  // namespace
