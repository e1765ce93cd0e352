#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "bar_test_support.h"
#include "geometry/gradient_geometry.h"

namespace {

constexpr Colour BACKGROUND = 0x000000;
constexpr Colour GREEN_FALL_START = 0x808000;  // green 128 down to 0 over 128 bands
constexpr Colour GREEN_FALL_END = 0x800000;

// The first `count` bands of the green fall on a bar 256 x 20: two columns each.
std::vector<BarFill> GreenFallBands(std::int32_t count) {
  std::vector<BarFill> bands;
  for (std::int32_t i = 0; i < count; ++i) {
    bands.push_back({{2 * i, 0, 2 * i + 2, 21}, 0x800000u | static_cast<Colour>(128 - i) << 8});
  }
  return bands;
}

std::vector<BarFill> Then(std::vector<BarFill> fills, BarFill last) {
  fills.push_back(last);
  return fills;
}

struct ExactCase {
  const char* name;
  Colour start, end;
  std::int32_t fillLimit;
  std::vector<BarFill> expected;
};

TEST(GradientFills, PaintsTheBandsUpToTheOneCrossingTheLimitThenTheBackground) {
  const ExactCase cases[] = {
      {"half way: the band starting at the limit is drawn too", GREEN_FALL_START, GREEN_FALL_END,
       128, Then(GreenFallBands(65), {{130, 0, 256, 20}, BACKGROUND})},
      {"limit inside a band: that band is the last", GREEN_FALL_START, GREEN_FALL_END, 127,
       Then(GreenFallBands(64), {{128, 0, 256, 20}, BACKGROUND})},
      {"limit 0: band 0, then background over the whole bar", GREEN_FALL_START, GREEN_FALL_END, 0,
       Then(GreenFallBands(1), {{0, 0, 256, 20}, BACKGROUND})},
      {"negative limit: band 0 stays visible", GREEN_FALL_START, GREEN_FALL_END, -1,
       Then(GreenFallBands(1), {{2, 0, 256, 20}, BACKGROUND})},
      {"limit at the width: every band, no background", GREEN_FALL_START, GREEN_FALL_END, 256,
       GreenFallBands(128)},
      {"bits 24-31 of the colours play no part", 0xFF000000 | GREEN_FALL_START,
       0x7F000000 | GREEN_FALL_END, 256, GreenFallBands(128)},
      {"equal colours: background only", 0x336699, 0x336699, 128, {{{0, 0, 256, 20}, BACKGROUND}}},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GradientFills(c.start, c.end, BACKGROUND, 256, 20, c.fillLimit), c.expected);
  }
}

// The increments are floats, so channels and edges follow float products, not exact fractions:
// 7 * (float)(-128/224) is just below -4, which truncates green to 187, not 188.
struct BandCase {
  const char* name;
  Colour start, end;
  std::int32_t width;
  std::int32_t band;
  BarFill expected;
};

TEST(GradientFills, BandsFollowTheFloatIncrements) {
  const BandCase cases[] = {
      {"defaults: first band is the start colour",
       0x800000,
       0xFF0000,
       254,
       0,
       {{0, 0, 2, 21}, 0x800000}},
      {"defaults: 127 bands, the last one short of the end colour",
       0x800000,
       0xFF0000,
       254,
       126,
       {{252, 0, 254, 21}, 0xFE0000}},
      {"three channels, band 7: float green step",
       0x20C0F0,
       0xF04010,
       451,
       7,
       {{14, 0, 16, 21}, 0x26BBE9}},
      {"three channels, band 14: float green and blue steps",
       0x20C0F0,
       0xF04010,
       451,
       14,
       {{28, 0, 30, 21}, 0x2CB7E2}},
      {"three channels, last band ends at the width",
       0x20C0F0,
       0xF04010,
       451,
       223,
       {{448, 0, 451, 21}, 0xEF4011}},
      {"narrower than the steps: empty bands",
       GREEN_FALL_START,
       GREEN_FALL_END,
       50,
       3,
       {{1, 0, 1, 21}, 0x807D00}},
  };
  for (const BandCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<BarFill> fills =
        GradientFills(c.start, c.end, BACKGROUND, c.width, 20, c.width);
    ASSERT_GT(fills.size(), static_cast<std::size_t>(c.band));
    EXPECT_EQ(fills[c.band], c.expected);
  }
}

TEST(GradientFills, CoversTheColumnsThatFloatBandWidthsFallShortOf) {
  // 127 * (float)(337 / 127) is just under 337: the bands end at 336.
  const std::vector<BarFill> fills = GradientFills(0x800000, 0xFF0000, BACKGROUND, 337, 20, 337);
  ASSERT_EQ(fills.size(), 128u);
  EXPECT_EQ(fills[126].rect.right, 336);
  EXPECT_EQ(fills.back(), (BarFill{{336, 0, 337, 20}, BACKGROUND}));
}

TEST(GradientFills, ZeroWidthGivesOnlyEmptyRects) {
  for (std::int32_t fillLimit : {0, 5}) {
    SCOPED_TRACE(fillLimit);
    const std::vector<BarFill> fills =
        GradientFills(0x800000, 0xFF0000, BACKGROUND, 0, 0, fillLimit);
    ASSERT_FALSE(fills.empty());
    for (const BarFill& fill : fills) {
      EXPECT_EQ(fill.rect.left, 0);
      EXPECT_EQ(fill.rect.right, 0);
    }
  }
}

// Realistic widths against a check that knows nothing of band edges: it reads the columns as a
// screen would, with a background no band can have.
struct ColourPair {
  const char* name;
  Colour start, end;
};

// A channel that should hold still moves, or one that should rise or fall goes the other way.
bool MovesAgainst(std::int32_t was, std::int32_t is, std::int32_t delta) {
  return delta > 0 ? is < was : delta < 0 ? is > was : is != was;
}

TEST(GradientFills, RealisticWidthsPaintEveryColumnInOrder) {
  constexpr Colour SENTINEL = 0xFF000000;
  const ColourPair pairs[] = {
      {"defaults", 0x800000, 0xFF0000},
      {"green fall", GREEN_FALL_START, GREEN_FALL_END},
      {"three channels, two falling", 0x20C0F0, 0xF04010},
  };
  for (const ColourPair& pair : pairs) {
    const int dRed = RedOf(pair.end) - RedOf(pair.start);
    const int dGreen = GreenOf(pair.end) - GreenOf(pair.start);
    const int dBlue = BlueOf(pair.end) - BlueOf(pair.start);
    const int steps = std::max({std::abs(dRed), std::abs(dGreen), std::abs(dBlue)});
    auto dominant = [&](Colour colour) {
      return steps == std::abs(dRed)     ? RedOf(colour)
             : steps == std::abs(dGreen) ? GreenOf(colour)
                                         : BlueOf(colour);
    };
    for (std::int32_t width : {337, 338, 451}) {
      for (std::int32_t fillLimit : {0, 1, width / 3, width - 1, width}) {
        SCOPED_TRACE(::testing::Message()
                     << pair.name << ", width " << width << ", limit " << fillLimit);
        const std::vector<std::optional<Colour>> columns = ColumnsOf(
            PictureOf(GradientFills(pair.start, pair.end, SENTINEL, width, 20, fillLimit)), width);
        for (std::int32_t x = 0; x < width; ++x) {
          ASSERT_TRUE(columns[x].has_value()) << "column " << x;
        }
        const std::int32_t end = ColouredEnd(columns, SENTINEL);
        for (std::int32_t x = end; x < width; ++x) {
          ASSERT_EQ(*columns[x], SENTINEL) << "colour after the background, column " << x;
        }

        if (fillLimit == 0) {
          EXPECT_EQ(end, 0);
          continue;
        }
        EXPECT_EQ(*columns[0], pair.start);
        // The dominant channel moves by exactly one per band, so runs of one colour are bands.
        std::vector<std::int32_t> runWidths(1, 1);
        for (std::int32_t x = 1; x < end; ++x) {
          const Colour was = *columns[x - 1], is = *columns[x];
          EXPECT_FALSE(MovesAgainst(RedOf(was), RedOf(is), dRed)) << "red, column " << x;
          EXPECT_FALSE(MovesAgainst(GreenOf(was), GreenOf(is), dGreen)) << "green, column " << x;
          EXPECT_FALSE(MovesAgainst(BlueOf(was), BlueOf(is), dBlue)) << "blue, column " << x;
          if (was == is) {
            ++runWidths.back();
          } else {
            EXPECT_EQ(std::abs(dominant(is) - dominant(was)), 1) << "a band skipped at " << x;
            runWidths.push_back(1);
          }
        }
        for (std::int32_t run : runWidths) {
          EXPECT_TRUE(run == width / steps || run == width / steps + 1) << "band width " << run;
        }
        if (end > fillLimit) {
          // Drawn through the end of the band that holds the limit's column.
          EXPECT_EQ(*columns[fillLimit], *columns[end - 1]);
        } else {
          // No band reaches past the limit: all of them are drawn.
          EXPECT_EQ(static_cast<int>(runWidths.size()), steps);
          EXPECT_GE(end, width - 1);
        }
      }
    }
  }
}

}  // namespace
