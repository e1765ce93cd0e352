#include "geometry/high_contrast_bar.h"

#include <algorithm>

#include "geometry/text_colours.h"

namespace {

constexpr Colour BLACK = 0x000000;
constexpr Colour WHITE = 0xFFFFFF;

}  // namespace

Colour ReadableTextColour(Colour preferred, Colour background) {
  if (ContrastRatio(preferred, background) >= TEXT_CONTRAST_MINIMUM) {
    return preferred;
  }
  return ContrastRatio(BLACK, background) >= ContrastRatio(WHITE, background) ? BLACK : WHITE;
}

BarColours HighContrastBarColours(const SchemeColours& scheme) {
  return {scheme.highlight, scheme.buttonFace,
          ReadableTextColour(scheme.highlightText, scheme.highlight),
          ReadableTextColour(scheme.buttonText, scheme.buttonFace)};
}

std::vector<BarTextPart> PercentTextParts(std::int32_t fillLimit, std::int32_t width,
                                          std::int32_t height, const BarColours& colours) {
  const std::int32_t split = std::clamp(fillLimit, std::int32_t{0}, std::max(width, 0));
  std::vector<BarTextPart> parts;
  if (split > 0) {
    parts.push_back({{0, 0, split, height}, colours.textOverFill});
  }
  if (split < width) {
    parts.push_back({{split, 0, width, height}, colours.textOverBackground});
  }
  return parts;
}

BarPicture PlanHighContrastBar(const BarState& state, std::int32_t width, std::int32_t height,
                               const BarColours& colours) {
  BarPicture picture;
  if (!PositionShown(state)) {
    picture.flat = true;
    picture.flatColour = colours.background;
    return picture;
  }
  // A negative position (in a range below 0) reveals nothing.
  const std::int32_t limit = std::clamp(FillLimit(state.position, state.upperBound, width),
                                        std::int32_t{0}, std::max(width, 0));
  if (limit > 0) {
    picture.fills.push_back({{0, 0, limit, height}, colours.fill});
  }
  if (limit < width) {
    picture.fills.push_back({{limit, 0, width, height}, colours.background});
  }
  picture.percent = state.showPercent;
  picture.percentText = PercentText(state.position, state.upperBound);
  picture.percentParts = PercentTextParts(limit, width, height, colours);
  return picture;
}
