// The gradient bar on the screen against the picture the bar's geometry plans for a position.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_BAR_PIXELS_H
#define OSVANE_TOOLS_WINDOW_DRIVER_BAR_PIXELS_H

#include <windows.h>

#include <cstdint>
#include <vector>

#include "geometry/gradient_geometry.h"

namespace gui {

// How Osvane sets up its bar: 0..100, green 128 stepping down, percentage in green.
BarState OsvaneBarState(int position, Colour buttonFace);

struct ColumnSample {
  int x = 0;
  Colour expected = 0;
  Colour seen = 0;
};

// Samples one row near the top of the bar's client area at columns spread over the width,
// away from the centred percentage, and pairs each with the colour the plan gives it.
std::vector<ColumnSample> SampleBarColumns(HWND bar, int position, Colour buttonFace);

// How many pixels of the middle of the bar show exactly `colour` (the percentage's).
int CountCentrePixels(HWND bar, Colour colour);

}  // namespace gui

#endif
