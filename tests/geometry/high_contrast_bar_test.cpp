#include "geometry/high_contrast_bar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "bar_test_support.h"
#include "geometry/text_colours.h"

namespace {

std::string Hex(Colour colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(colour));
  return text;
}

// Colours as 0x00BBGGRR. The four high-contrast sets are the system's own; Wine's is what its
// default theme gives.
struct Scheme {
  const char* name;
  SchemeColours colours;
  Colour textOverFill, textOverBackground;  // as chosen
};

const Scheme SCHEMES[] = {
    {"Wine's default: white on its blue falls just short",
     {0xD77800, 0xFFFFFF, 0xF0F0F0, 0x000000},
     0x000000,
     0x000000},
    {"High Contrast Black", {0xFFEB1A, 0x000000, 0x000000, 0xFFFFFF}, 0x000000, 0xFFFFFF},
    {"High Contrast White", {0x6E0037, 0xFFFFFF, 0xFFFFFF, 0x000000}, 0xFFFFFF, 0x000000},
    {"High Contrast #1", {0x008000, 0xFFFFFF, 0x000000, 0xFFFFFF}, 0xFFFFFF, 0xFFFFFF},
    {"High Contrast #2", {0xFF0000, 0xFFFFFF, 0x000000, 0x00FF00}, 0xFFFFFF, 0x00FF00},
    {"a scheme whose own pairs are too weak",
     {0x808080, 0xFFFFFF, 0x404040, 0x202020},
     0x000000,
     0xFFFFFF},
};

TEST(HighContrastBarColours, KeepTheSchemesPairsWhereTheyHoldAndBlackOrWhiteWhereNot) {
  for (const Scheme& scheme : SCHEMES) {
    SCOPED_TRACE(scheme.name);
    const BarColours bar = HighContrastBarColours(scheme.colours);
    EXPECT_EQ(Hex(bar.fill), Hex(scheme.colours.highlight));
    EXPECT_EQ(Hex(bar.background), Hex(scheme.colours.buttonFace));
    EXPECT_EQ(Hex(bar.textOverFill), Hex(scheme.textOverFill));
    EXPECT_EQ(Hex(bar.textOverBackground), Hex(scheme.textOverBackground));
    EXPECT_GE(ContrastRatio(bar.textOverFill, bar.fill), TEXT_CONTRAST_MINIMUM)
        << Hex(bar.textOverFill) << " on " << Hex(bar.fill);
    EXPECT_GE(ContrastRatio(bar.textOverBackground, bar.background), TEXT_CONTRAST_MINIMUM)
        << Hex(bar.textOverBackground) << " on " << Hex(bar.background);
  }
}

TEST(ReadableTextColour, FallsBackOnWhicheverOfBlackAndWhiteDiffersMore) {
  const struct {
    Colour preferred, background, expected;
  } cases[] = {
      {0x00FFFF, 0x000000, 0x00FFFF},  // yellow on black holds
      {0x767676, 0xFFFFFF, 0x767676},  // the grey that just holds on white
      {0x777777, 0xFFFFFF, 0x000000},  // one step lighter does not
      {0xFFFFFF, 0x767676, 0xFFFFFF},  // the same pair the other way round
      {0x808080, 0x777777, 0x000000},  // a middle grey: black differs more, and still holds
      {0x000000, 0x000000, 0xFFFFFF},  // the same colour as its background
  };
  for (const auto& c : cases) {
    const Colour chosen = ReadableTextColour(c.preferred, c.background);
    EXPECT_EQ(Hex(chosen), Hex(c.expected)) << Hex(c.preferred) << " on " << Hex(c.background);
    EXPECT_GE(ContrastRatio(chosen, c.background), TEXT_CONTRAST_MINIMUM);
  }
}

constexpr BarColours COLOURS{0x0000FF, 0x00FF00, 0x111111, 0x222222};

BarState At(std::int32_t lower, std::int32_t upper, std::int32_t position,
            bool showPercent = true) {
  BarState state;
  state.lowerBound = lower;
  state.upperBound = upper;
  state.position = position;
  state.startColor = 0x808000;
  state.endColor = 0x800000;
  state.backgroundColor = 0xF0F0F0;
  state.textColor = 0x008000;
  state.showPercent = showPercent;
  return state;
}

TEST(PlanHighContrastBar, FillsToTheLimitAndSplitsThePercentageThere) {
  constexpr std::int32_t H = 20;
  const struct {
    const char* name;
    BarState state;
    std::int32_t width;
    std::vector<BarFill> fills;
    std::vector<BarTextPart> parts;
    const char* text;
  } cases[] = {
      {"half way",
       At(0, 100, 50),
       200,
       {{{0, 0, 100, H}, COLOURS.fill}, {{100, 0, 200, H}, COLOURS.background}},
       {{{0, 0, 100, H}, COLOURS.textOverFill}, {{100, 0, 200, H}, COLOURS.textOverBackground}},
       "50%"},
      {"at the start: background and its text alone",
       At(0, 100, 0),
       200,
       {{{0, 0, 200, H}, COLOURS.background}},
       {{{0, 0, 200, H}, COLOURS.textOverBackground}},
       "0%"},
      {"at the end: fill and its text alone",
       At(0, 100, 100),
       200,
       {{{0, 0, 200, H}, COLOURS.fill}},
       {{{0, 0, 200, H}, COLOURS.textOverFill}},
       "100%"},
      {"the limit truncates as the normal bar's does",
       At(0, 100, 33),
       225,
       {{{0, 0, 74, H}, COLOURS.fill}, {{74, 0, 225, H}, COLOURS.background}},
       {{{0, 0, 74, H}, COLOURS.textOverFill}, {{74, 0, 225, H}, COLOURS.textOverBackground}},
       "33%"},
      {"a negative position reveals nothing",
       At(-50, 100, -10),
       200,
       {{{0, 0, 200, H}, COLOURS.background}},
       {{{0, 0, 200, H}, COLOURS.textOverBackground}},
       "-10%"},
      {"no width, nothing to paint", At(0, 100, 50), 0, {}, {}, "50%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BarPicture picture = PlanHighContrastBar(c.state, c.width, H, COLOURS);
    EXPECT_FALSE(picture.flat);
    EXPECT_FALSE(picture.blank) << "every column is painted afresh";
    EXPECT_TRUE(picture.percent);
    EXPECT_EQ(picture.percentText, c.text);
    EXPECT_EQ(picture.fills, c.fills);
    EXPECT_EQ(picture.percentParts, c.parts);
  }
}

TEST(PlanHighContrastBar, OutsideTheRangeShowsTheBackgroundAloneAndTheTextOnlyWhenAskedFor) {
  for (const BarState& state : {At(0, 100, 109), At(0, 100, -1), At(-10, 0, -5)}) {
    const BarPicture picture = PlanHighContrastBar(state, 200, 20, COLOURS);
    EXPECT_TRUE(picture.flat);
    EXPECT_EQ(Hex(picture.flatColour), Hex(COLOURS.background));
    EXPECT_FALSE(picture.percent);
  }
  EXPECT_FALSE(PlanHighContrastBar(At(0, 100, 50, false), 200, 20, COLOURS).percent);
}

// Under every column of the text lies the colour its part is readable on, in every scheme and
// at every position the window shows.
TEST(PlanHighContrastBar, EveryColumnOfThePercentageIsReadableOnWhatLiesUnderIt) {
  constexpr std::int32_t W = 337;  // the window's bar at 150 %
  for (const Scheme& scheme : SCHEMES) {
    SCOPED_TRACE(scheme.name);
    const BarColours colours = HighContrastBarColours(scheme.colours);
    for (std::int32_t position = 0; position <= 100; ++position) {
      const BarPicture picture = PlanHighContrastBar(At(0, 100, position), W, 18, colours);
      for (std::int32_t x = 0; x < W; ++x) {
        const std::optional<Colour> under = ColumnColour(picture, x, W);
        ASSERT_TRUE(under.has_value()) << "column " << x << " at " << position;
        int covering = 0;
        for (const BarTextPart& part : picture.percentParts) {
          if (part.clip.left <= x && x < part.clip.right) {
            ++covering;
            ASSERT_GE(ContrastRatio(part.colour, *under), TEXT_CONTRAST_MINIMUM)
                << "column " << x << " at " << position;
          }
        }
        ASSERT_EQ(covering, 1) << "column " << x << " at " << position;
      }
    }
  }
}

TEST(PlanBar, KeepsThePercentageWholeInTheTextColourAndBlanksInTheBackground) {
  const BarPicture picture = PlanBar(At(0, 100, 0), 256, 20, 0xC0C0C0);
  ASSERT_TRUE(picture.blank);
  EXPECT_EQ(Hex(picture.blankColour), Hex(0xF0F0F0));
  EXPECT_EQ(picture.percentParts, (std::vector<BarTextPart>{{{0, 0, 256, 20}, 0x008000}}));
}

}  // namespace
