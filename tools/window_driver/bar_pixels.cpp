#include "bar_pixels.h"

#include "screen_pixels.h"
#include "window_query.h"

namespace gui {

namespace {

// The percentage is centred; these many pixels either side of the middle are left out.
constexpr int TEXT_HALF_WIDTH = 40;
constexpr int COLUMNS = 48;

}  // namespace

BarState OsvaneBarState(int position, Colour buttonFace) {
  BarState state;
  state.lowerBound = 0;
  state.upperBound = 100;
  state.position = position;
  state.startColor = 0x808000;
  state.endColor = 0x800000;
  state.backgroundColor = buttonFace;
  state.textColor = 0x008000;
  state.showPercent = true;
  return state;
}

std::vector<ColumnSample> SampleBarColumns(HWND bar, int position, Colour buttonFace) {
  std::vector<ColumnSample> samples;
  RECT client = ClientRectOnScreen(bar);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) {
    return samples;
  }
  const BarPicture picture =
      PlanBar(OsvaneBarState(position, buttonFace), width, height, buttonFace);
  const int row = height > 2 ? 1 : 0;
  const RECT line{client.left, client.top + row, client.right, client.top + row + 1};
  const std::vector<std::uint32_t> seen = CaptureScreen(line);
  for (int i = 0; i < COLUMNS; ++i) {
    const int x = i * (width - 1) / (COLUMNS - 1);
    if (x > width / 2 - TEXT_HALF_WIDTH && x < width / 2 + TEXT_HALF_WIDTH) {
      continue;
    }
    std::optional<Colour> expected = ColumnColour(picture, x, width);
    if (expected && static_cast<std::size_t>(x) < seen.size()) {
      samples.push_back({x, *expected & 0xFFFFFF, seen[x]});
    }
  }
  return samples;
}

int CountCentrePixels(HWND bar, Colour colour) {
  RECT client = ClientRectOnScreen(bar);
  const int middle = (client.left + client.right) / 2;
  RECT centre{middle - TEXT_HALF_WIDTH, client.top, middle + TEXT_HALF_WIDTH, client.bottom};
  int count = 0;
  for (std::uint32_t pixel : CaptureScreen(centre)) {
    count += pixel == colour ? 1 : 0;
  }
  return count;
}

}  // namespace gui
