// The colour of a text against its background, as pure functions: how much the two differ
// for the eye, and the red that a failed end is written in.
#ifndef OSVANE_GEOMETRY_TEXT_COLOURS_H
#define OSVANE_GEOMETRY_TEXT_COLOURS_H

#include <optional>

#include "geometry/gradient_geometry.h"

// The least contrast at which normal-sized text stays readable for weak eyes.
constexpr double TEXT_CONTRAST_MINIMUM = 4.5;

// The red the window prefers for a failed end, while the background allows it: red 192.
constexpr Colour PREFERRED_ERROR_RED = 0x0000C0;

// How bright a colour looks: 0 for black to 1 for white, the sRGB channels made linear and
// weighted as the eye weighs them.
double RelativeLuminance(Colour colour);

// (lighter + 0.05) / (darker + 0.05) of the two luminances: 1 for equal colours, 21 for black
// on white, in either order.
double ContrastRatio(Colour a, Colour b);

// The red closest to the preferred one that keeps TEXT_CONTRAST_MINIMUM on `background`:
// darker reds for a light background, lighter (pink) ones for a dark one. std::nullopt when
// no red does (a middle grey).
std::optional<Colour> ErrorRed(Colour background);

// A failed end's text: in a high-contrast theme the system's own text colour, which the user
// chose; else the error red for the background, or the system's text colour where none holds.
Colour ErrorTextColour(Colour background, Colour systemText, bool highContrast);

#endif
