// What the gradient progress bar paints, as pure functions: the window code draws exactly the
// fills and text these return, so every rule of the picture can be tested without a screen.
#ifndef OSVANE_GEOMETRY_GRADIENT_GEOMETRY_H
#define OSVANE_GEOMETRY_GRADIENT_GEOMETRY_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// 0x00BBGGRR: red in bits 0-7, green 8-15, blue 16-23; bits 24-31 are ignored.
using Colour = std::uint32_t;

constexpr std::int32_t RedOf(Colour colour) {
  return static_cast<std::int32_t>(colour & 0xFF);
}
constexpr std::int32_t GreenOf(Colour colour) {
  return static_cast<std::int32_t>((colour >> 8) & 0xFF);
}
constexpr std::int32_t BlueOf(Colour colour) {
  return static_cast<std::int32_t>((colour >> 16) & 0xFF);
}

struct BarRect {
  std::int32_t left, top, right, bottom;
};

struct BarFill {
  BarRect rect;
  Colour colour;
};

// A part of the percentage text: the text is drawn whole, centred over the bar, but shows only
// inside `clip`, in `colour`.
struct BarTextPart {
  BarRect clip;
  Colour colour;
};

// The control's fields.
struct BarState {
  std::int32_t lowerBound = 0, upperBound = 100, position = 0;
  Colour startColor = 0x800000, endColor = 0xFF0000, backgroundColor = 0, textColor = 0xFFFFFF;
  bool showPercent = false;
};

// Whether the bar shows its position at all: an upper bound above 0 and the position within
// the range. Out of it, the bar is one flat fill, without text, and says no value.
bool PositionShown(const BarState& state);

// How far from the left edge the gradient is revealed: position / upperBound of the width,
// rounded through single precision and truncated. The divisor is upperBound, not the range.
// upperBound 0 gives a saturated (or, for 0/0, zero) limit rather than undefined behaviour.
std::int32_t FillLimit(std::int32_t position, std::int32_t upperBound, std::int32_t width);

// The colour bands from start toward end, one per step of the largest channel difference,
// each followed by a stop test against fillLimit, then the background over the rest.
std::vector<BarFill> GradientFills(Colour start, Colour end, Colour background, std::int32_t width,
                                   std::int32_t height, std::int32_t fillLimit);

// "%.0f%%" of position * 100 / upperBound, rounded half to even on every C runtime.
// Empty when upperBound is 0, where the value has no meaning.
std::string PercentText(std::int32_t position, std::int32_t upperBound);

// The number of spaces drawn over the bar at the lower bound, to wipe an old percentage.
constexpr int BLANK_TEXT_LENGTH = 46;

struct BarPicture {
  bool flat = false;  // one fill of (0,0,W,H) in flatColour, nothing else
  Colour flatColour = 0;
  std::vector<BarFill> fills;  // composed off screen, in this order, then copied at once
  // BLANK_TEXT_LENGTH spaces, opaque, with text and background in blankColour.
  bool blank = false;
  Colour blankColour = 0;
  bool percent = false;  // draw percentText, transparent, in each of percentParts
  std::string percentText;
  // In the normal picture one part over the whole bar in the textColor.
  std::vector<BarTextPart> percentParts;
};

// The whole picture for one paint. buttonFace is the system button-face colour read at paint
// time: a position outside the range (or an upper bound <= 0) shows only that.
BarPicture PlanBar(const BarState& state, std::int32_t width, std::int32_t height,
                   Colour buttonFace);

// The colour column x (0 <= x < width) shows after the fills, ignoring any text; the last fill
// covering x wins. Fills span the bar from its top row, so only their columns count.
// std::nullopt for a column outside the bar or one that no fill covers.
std::optional<Colour> ColumnColour(const BarPicture& picture, std::int32_t x, std::int32_t width);

#endif
