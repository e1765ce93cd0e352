#include "screen_pixels.h"

#include <cstdio>

namespace gui {

namespace {

// A top-down 32-bit DIB of the screen's `area`.
struct ScreenCopy {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> bgrx;  // 0x00RRGGBB per pixel, as the DIB holds it
};

ScreenCopy CopyScreen(const RECT& area) {
  ScreenCopy copy;
  copy.width = area.right - area.left;
  copy.height = area.bottom - area.top;
  if (copy.width <= 0 || copy.height <= 0) {
    return copy;
  }
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = copy.width;
  info.bmiHeader.biHeight = -copy.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, copy.width, copy.height, screen, area.left, area.top, SRCCOPY);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    copy.bgrx.assign(pixels, pixels + copy.width * copy.height);
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return copy;
}

void PutLittleEndian(std::vector<unsigned char>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    out.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }
}

}  // namespace

std::uint32_t ScreenPixel(int x, int y) {
  HDC screen = GetDC(nullptr);
  COLORREF colour = GetPixel(screen, x, y);
  ReleaseDC(nullptr, screen);
  return colour;
}

std::vector<std::uint32_t> CaptureScreen(const RECT& area) {
  ScreenCopy copy = CopyScreen(area);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(copy.bgrx.size());
  for (std::uint32_t value : copy.bgrx) {
    // 0x00RRGGBB to COLORREF.
    pixels.push_back((value & 0xFF) << 16 | (value & 0xFF00) | (value >> 16 & 0xFF));
  }
  return pixels;
}

bool SaveScreenBmp(const RECT& area, const std::string& path) {
  ScreenCopy copy = CopyScreen(area);
  if (copy.bgrx.empty()) {
    return false;
  }
  const std::uint32_t rowSize = (static_cast<std::uint32_t>(copy.width) * 3 + 3) & ~3u;
  const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(copy.height);
  std::vector<unsigned char> file;
  file.push_back('B');
  file.push_back('M');
  PutLittleEndian(file, 54 + imageSize, 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, 54, 4);
  PutLittleEndian(file, 40, 4);
  PutLittleEndian(file, static_cast<std::uint32_t>(copy.width), 4);
  PutLittleEndian(file, static_cast<std::uint32_t>(copy.height), 4);  // bottom-up
  PutLittleEndian(file, 1, 2);
  PutLittleEndian(file, 24, 2);
  PutLittleEndian(file, BI_RGB, 4);
  PutLittleEndian(file, imageSize, 4);
  PutLittleEndian(file, 2835, 4);
  PutLittleEndian(file, 2835, 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, 0, 4);
  for (int y = copy.height - 1; y >= 0; --y) {
    std::size_t start = file.size();
    for (int x = 0; x < copy.width; ++x) {
      std::uint32_t pixel = copy.bgrx[static_cast<std::size_t>(y) * copy.width + x];
      file.push_back(static_cast<unsigned char>(pixel));
      file.push_back(static_cast<unsigned char>(pixel >> 8));
      file.push_back(static_cast<unsigned char>(pixel >> 16));
    }
    file.resize(start + rowSize, 0);
  }
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace gui
