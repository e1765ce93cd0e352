#include "geometry/text_colours.h"

#include <cmath>

namespace {

// One sRGB channel (0..255) as linear light (0..1).
double LinearChannel(std::int32_t channel) {
  const double value = channel / 255.0;
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

constexpr Colour Rgb(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return static_cast<Colour>(red) | static_cast<Colour>(green) << 8 |
         static_cast<Colour>(blue) << 16;
}

// Below this a darkened red reads as brown or black, and above it a lightened one as pink
// or grey: neither says "error" any more.
constexpr std::int32_t DARKEST_RED = 0x80;
constexpr std::int32_t PALEST_PINK = 0x99;

bool Holds(Colour text, Colour background) {
  return ContrastRatio(text, background) >= TEXT_CONTRAST_MINIMUM;
}

}  // namespace

double RelativeLuminance(Colour colour) {
  return 0.2126 * LinearChannel(RedOf(colour)) + 0.7152 * LinearChannel(GreenOf(colour)) +
         0.0722 * LinearChannel(BlueOf(colour));
}

double ContrastRatio(Colour a, Colour b) {
  const double first = RelativeLuminance(a);
  const double second = RelativeLuminance(b);
  const double lighter = first > second ? first : second;
  const double darker = first > second ? second : first;
  return (lighter + 0.05) / (darker + 0.05);
}

std::optional<Colour> ErrorRed(Colour background) {
  for (std::int32_t red = RedOf(PREFERRED_ERROR_RED); red >= DARKEST_RED; --red) {
    if (Holds(Rgb(red, 0, 0), background)) {
      return Rgb(red, 0, 0);
    }
  }
  for (std::int32_t red = RedOf(PREFERRED_ERROR_RED) + 1; red <= 0xFF; ++red) {
    if (Holds(Rgb(red, 0, 0), background)) {
      return Rgb(red, 0, 0);
    }
  }
  for (std::int32_t pale = 1; pale <= PALEST_PINK; ++pale) {
    if (Holds(Rgb(0xFF, pale, pale), background)) {
      return Rgb(0xFF, pale, pale);
    }
  }
  return std::nullopt;
}

Colour ErrorTextColour(Colour background, Colour systemText, bool highContrast) {
  if (highContrast) {
    return systemText;
  }
  return ErrorRed(background).value_or(systemText);
}
