// The bar in a high-contrast theme, as pure functions: a solid fill and the background in the
// system's colours, and the percentage in two colours, each readable on what lies under it.
#ifndef OSVANE_GEOMETRY_HIGH_CONTRAST_BAR_H
#define OSVANE_GEOMETRY_HIGH_CONTRAST_BAR_H

#include <cstdint>

#include "geometry/gradient_geometry.h"

// The system colours the bar takes in a high-contrast theme: the selection's for the filled
// part, the dialog face's for the rest.
struct SchemeColours {
  Colour highlight;      // COLOR_HIGHLIGHT
  Colour highlightText;  // COLOR_HIGHLIGHTTEXT
  Colour buttonFace;     // COLOR_BTNFACE
  Colour buttonText;     // COLOR_BTNTEXT
};

struct BarColours {
  Colour fill;
  Colour background;
  Colour textOverFill;
  Colour textOverBackground;
};

// `preferred` where it keeps TEXT_CONTRAST_MINIMUM on `background`; else black or white,
// whichever differs more (one of them always keeps at least 4.58:1).
Colour ReadableTextColour(Colour preferred, Colour background);

// The scheme's own pairs, each text colour replaced where it is too weak on its background.
BarColours HighContrastBarColours(const SchemeColours& scheme);

// The percentage's parts, left to right: over the filled columns [0, fillLimit) in one colour,
// over the rest in the other; a part with no column is left out.
std::vector<BarTextPart> PercentTextParts(std::int32_t fillLimit, std::int32_t width,
                                          std::int32_t height, const BarColours& colours);

// The whole picture for one paint in a high-contrast theme: the fill up to the fill limit, the
// background beyond it, the percentage over both, and no blanking (every column is painted
// afresh). A position outside the range shows the background alone, as the normal bar shows
// its face.
BarPicture PlanHighContrastBar(const BarState& state, std::int32_t width, std::int32_t height,
                               const BarColours& colours);

#endif
