#include "text_ink.h"

#include <cstdlib>

#include "tools/window_driver/screen_pixels.h"
#include "tools/window_driver/window_query.h"

namespace gui {

namespace {

// How far a channel may stray from the exact mix, for the rounding of the smoothing.
constexpr int MIX_TOLERANCE = 12;

int Channel(std::uint32_t colour, int index) {
  return static_cast<int>(colour >> (8 * index) & 0xFF);
}

// `pixel` = background + t * (colour - background) in every channel, for one t in 0..1, taken
// from the channel in which the two differ most.
bool Mix(std::uint32_t pixel, std::uint32_t background, std::uint32_t colour) {
  int widest = 0;
  for (int index = 1; index < 3; ++index) {
    if (std::abs(Channel(colour, index) - Channel(background, index)) >
        std::abs(Channel(colour, widest) - Channel(background, widest))) {
      widest = index;
    }
  }
  const int span = Channel(colour, widest) - Channel(background, widest);
  if (span == 0) {
    return false;
  }
  const double t = static_cast<double>(Channel(pixel, widest) - Channel(background, widest)) / span;
  if (t < 0 || t > 1) {
    return false;
  }
  for (int index = 0; index < 3; ++index) {
    const double mixed =
        Channel(background, index) + t * (Channel(colour, index) - Channel(background, index));
    if (std::abs(Channel(pixel, index) - mixed) > MIX_TOLERANCE) {
      return false;
    }
  }
  return true;
}

}  // namespace

TextInk ReadTextInk(HWND control, std::uint32_t background, std::uint32_t colour) {
  TextInk ink;
  for (std::uint32_t pixel : CaptureScreen(ClientRectOnScreen(control))) {
    if (pixel == background) {
      continue;
    }
    ++ink.pixels;
    ink.exact += pixel == colour ? 1 : 0;
    if (Mix(pixel, background, colour)) {
      ++ink.blended;
    } else if (ink.pixels - ink.blended == 1) {
      ink.stray = pixel;
    }
  }
  return ink;
}

}  // namespace gui
