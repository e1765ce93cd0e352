// What is on the screen: single pixels, and a rectangle saved as a 24-bit BMP file.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_SCREEN_PIXELS_H
#define OSVANE_TOOLS_WINDOW_DRIVER_SCREEN_PIXELS_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gui {

// 0x00BBGGRR, as GetPixel gives it; CLR_INVALID off screen.
std::uint32_t ScreenPixel(int x, int y);

// The pixels of `area` row by row, top first.
std::vector<std::uint32_t> CaptureScreen(const RECT& area);

// Writes `area` of the screen to `path`; false when the file cannot be written.
bool SaveScreenBmp(const RECT& area, const std::string& path);

}  // namespace gui

#endif
