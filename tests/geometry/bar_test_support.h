// Comparison and printing of the bar's fills, and what a screen sampler would read off a bar.
#ifndef OSVANE_TESTS_CONTROLS_BAR_TEST_SUPPORT_H
#define OSVANE_TESTS_CONTROLS_BAR_TEST_SUPPORT_H

#include <cstdio>
#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "geometry/gradient_geometry.h"

inline bool operator==(const BarRect& a, const BarRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline bool operator==(const BarFill& a, const BarFill& b) {
  return a.rect == b.rect && a.colour == b.colour;
}

inline bool operator==(const BarTextPart& a, const BarTextPart& b) {
  return a.clip == b.clip && a.colour == b.colour;
}

inline void PrintTo(const BarTextPart& part, std::ostream* out) {
  char colour[16];
  std::snprintf(colour, sizeof colour, "%08X", static_cast<unsigned>(part.colour));
  *out << "{clip (" << part.clip.left << "," << part.clip.top << "," << part.clip.right << ","
       << part.clip.bottom << ") " << colour << "}";
}

inline void PrintTo(const BarFill& fill, std::ostream* out) {
  char colour[16];
  std::snprintf(colour, sizeof colour, "%08X", static_cast<unsigned>(fill.colour));
  *out << "{(" << fill.rect.left << "," << fill.rect.top << "," << fill.rect.right << ","
       << fill.rect.bottom << ") " << colour << "}";
}

inline BarPicture PictureOf(std::vector<BarFill> fills) {
  BarPicture picture;
  picture.fills = std::move(fills);
  return picture;
}

inline std::vector<std::optional<Colour>> ColumnsOf(const BarPicture& picture, std::int32_t width) {
  std::vector<std::optional<Colour>> columns;
  for (std::int32_t x = 0; x < width; ++x) {
    columns.push_back(ColumnColour(picture, x, width));
  }
  return columns;
}

// Columns [0, end) show something other than the background.
inline std::int32_t ColouredEnd(const std::vector<std::optional<Colour>>& columns,
                                Colour background) {
  std::int32_t end = 0;
  while (end < static_cast<std::int32_t>(columns.size()) && columns[end] != background) {
    ++end;
  }
  return end;
}

#endif
