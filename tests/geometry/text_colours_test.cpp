#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

#include "geometry/text_colours.h"

namespace {

std::string Hex(Colour colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(colour));
  return text;
}

TEST(ContrastRatio, FollowsTheRelativeLuminanceOfBothColours) {
  const struct {
    Colour a, b;
    double expected;
  } cases[] = {
      {0x000000, 0xFFFFFF, 21.0},   {0xFFFFFF, 0x000000, 21.0},   // either order
      {0x808080, 0x808080, 1.0},    {0x767676, 0xFFFFFF, 4.542},  // the grey that just holds
      {0x0000FF, 0x000000, 5.252},  // pure red: weight 0.2126 on bits 0-7
      {0x00FF00, 0x000000, 15.304}, {0xFF0000, 0x000000, 2.444},  // green, then blue
      {0x0A0A0A, 0x000000, 1.061},  // below the knee the channel is linear
      {0x0000C0, 0xF0F0F0, 5.685},  {0x0000C0, 0xF5F5F5, 5.943},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ContrastRatio(c.a, c.b), c.expected, 0.001) << Hex(c.a) << " on " << Hex(c.b);
  }
  EXPECT_DOUBLE_EQ(RelativeLuminance(0x000000), 0.0);
  EXPECT_DOUBLE_EQ(RelativeLuminance(0xFFFFFF), 1.0);
  EXPECT_DOUBLE_EQ(RelativeLuminance(0xFF000000), 0.0) << "the top byte is no channel";
}

TEST(ErrorRed, IsThePreferredRedWhereItHoldsAndTheNearestOneThatHoldsElsewhere) {
  const struct {
    const char* background;
    Colour face;
    std::optional<Colour> expected;
  } cases[] = {
      {"the default button face", 0xF0F0F0, 0x0000C0},
      {"Wine's button face", 0xF5F5F5, 0x0000C0},
      {"white", 0xFFFFFF, 0x0000C0},
      {"the classic grey", 0xC0C0C0, 0x0000A3},
      {"the older classic face", 0xC8D0D4, 0x0000B7},
      {"black", 0x000000, 0x0000EB},
      {"a dark grey, where only pink holds", 0x202020, 0x3535FF},
      {"a middle grey, where nothing red holds", 0x808080, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.background);
    const std::optional<Colour> red = ErrorRed(c.face);
    ASSERT_EQ(red.has_value(), c.expected.has_value());
    if (!red) {
      continue;
    }
    EXPECT_EQ(Hex(*red), Hex(*c.expected));
    EXPECT_GE(ContrastRatio(*red, c.face), TEXT_CONTRAST_MINIMUM);
  }
}

TEST(ErrorTextColour, GivesWayToTheSystemsTextColourInHighContrastAndWhereNoRedHolds) {
  const Colour systemText = 0x00FFFF;  // a high-contrast theme's yellow
  const struct {
    const char* name;
    Colour background;
    bool highContrast;
    Colour expected;
  } cases[] = {
      {"default theme", 0xF0F0F0, false, 0x0000C0},
      {"high contrast on a light face", 0xF0F0F0, true, systemText},
      {"high contrast on black", 0x000000, true, systemText},
      {"no red holds", 0x808080, false, systemText},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hex(ErrorTextColour(c.background, systemText, c.highContrast)), Hex(c.expected))
        << c.name;
  }
}

}  // namespace
