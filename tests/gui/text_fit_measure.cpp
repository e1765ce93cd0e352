// Measures texts the way the program's controls lay them out, with the fonts they draw with.
// It runs inside the program's process (the hook), where the controls' fonts and device
// contexts are at hand and the DPI is the program's own.
#include <cstdint>
#include <cwctype>

#include "text_fit.h"

namespace gui {

namespace {

constexpr int RENDER_SIZE = 64;
// A code point that no font has: drawn as the font's mark for a missing character.
constexpr wchar_t NO_SUCH_CHARACTER = 0x0378;

// One character drawn black on white with the DC's font, as the system draws text: with the
// fonts linked to it for characters it lacks itself.
class CharacterPainter {
 public:
  explicit CharacterPainter(HDC dc) : memory(CreateCompatibleDC(dc)) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = RENDER_SIZE;
    info.bmiHeader.biHeight = -RENDER_SIZE;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    oldBitmap = SelectObject(memory, bitmap);
    oldFont = SelectObject(memory, GetCurrentObject(dc, OBJ_FONT));
    SetTextColor(memory, RGB(0, 0, 0));
    SetBkColor(memory, RGB(255, 255, 255));
  }
  ~CharacterPainter() {
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memory);
  }
  CharacterPainter(const CharacterPainter&) = delete;
  CharacterPainter& operator=(const CharacterPainter&) = delete;

  std::vector<std::uint32_t> Paint(wchar_t character) {
    RECT all{0, 0, RENDER_SIZE, RENDER_SIZE};
    ExtTextOutW(memory, 2, 2, ETO_OPAQUE, &all, &character, 1, nullptr);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    return std::vector<std::uint32_t>(pixels, pixels + RENDER_SIZE * RENDER_SIZE);
  }

 private:
  HDC memory;
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HGDIOBJ oldFont = nullptr;
};

// Characters of `text` that come out as the missing-character mark or as nothing at all.
int MissingGlyphs(HDC dc, const std::wstring& text) {
  CharacterPainter painter(dc);
  const std::vector<std::uint32_t> missingMark = painter.Paint(NO_SUCH_CHARACTER);
  const std::vector<std::uint32_t> blank = painter.Paint(L' ');
  int missing = 0;
  for (wchar_t character : text) {
    if (std::iswspace(character) || character == 0x00A0 || character == 0x3000) {
      continue;
    }
    const std::vector<std::uint32_t> painted = painter.Paint(character);
    missing += painted == missingMark || painted == blank ? 1 : 0;
  }
  return missing;
}

std::string FaceName(HDC dc) {
  wchar_t face[LF_FACESIZE] = L"";
  const int length = GetTextFaceW(dc, LF_FACESIZE, face);
  return Utf8FromWide(std::wstring(face, length > 0 ? static_cast<std::size_t>(length) - 1 : 0));
}

SIZE Extent(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

// The caption bar: the caption font, the room between the small icon and the close box.
void MeasureCaption(HWND dialog, const std::wstring& text, TextFit& fit) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  fit.text = Extent(dc, text);
  fit.missingGlyphs = MissingGlyphs(dc, text);
  fit.face = FaceName(dc);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  RECT window{};
  GetWindowRect(dialog, &window);
  const int frame = GetSystemMetrics(SM_CXDLGFRAME);
  // Frame, icon and close box, and a small gap on both sides of the text.
  fit.room.cx = (window.right - window.left) - 2 * frame - GetSystemMetrics(SM_CXSMICON) -
                GetSystemMetrics(SM_CXSIZE) - 4 * GetSystemMetrics(SM_CXEDGE);
  fit.room.cy = GetSystemMetrics(SM_CYCAPTION) - 1;
}

void MeasureInControl(HWND dialog, const TextFitRequest& request, TextFit& fit) {
  HWND control = GetDlgItem(dialog, request.controlId);
  if (control == nullptr) {
    return;  // no room at all: the fit fails
  }
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  HDC dc = GetDC(control);
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT client{};
  GetClientRect(control, &client);
  fit.room = {client.right, client.bottom};
  switch (request.layout) {
    case TextLayout::Wrapped: {
      // As a left-aligned static draws its text.
      UINT format = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_LEFT;
      if ((GetWindowLongW(control, GWL_STYLE) & SS_NOPREFIX) != 0) {
        format |= DT_NOPREFIX;
      }
      RECT laid{0, 0, client.right, 0};
      DrawTextW(dc, request.text.c_str(), static_cast<int>(request.text.size()), &laid, format);
      fit.text = {laid.right - laid.left, laid.bottom - laid.top};
      break;
    }
    case TextLayout::Button:
      // The caption lies inside the button's raised frame and its focus rectangle.
      fit.text = Extent(dc, request.text);
      fit.room.cx -= 4 * GetSystemMetrics(SM_CXEDGE);
      fit.room.cy -= 2 * GetSystemMetrics(SM_CYEDGE);
      break;
    case TextLayout::Line:
    case TextLayout::Caption:
      fit.text = Extent(dc, request.text);
      break;
  }
  fit.missingGlyphs = MissingGlyphs(dc, request.text);
  fit.face = FaceName(dc);
  if (old != nullptr) {
    SelectObject(dc, old);
  }
  ReleaseDC(control, dc);
}

BOOL CALLBACK AddControl(HWND control, LPARAM context) {
  auto* answer = reinterpret_cast<TextFitAnswer*>(context);
  HWND dialog = GetParent(control);
  ControlRect entry;
  entry.id = GetDlgCtrlID(control);
  GetWindowRect(control, &entry.rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&entry.rect), 2);
  answer->controls.push_back(entry);
  return TRUE;
}

}  // namespace

TextFitAnswer MeasureInProcess(HWND dialog, const std::vector<TextFitRequest>& requests) {
  TextFitAnswer answer;
  RECT client{};
  GetClientRect(dialog, &client);
  answer.client = {client.right, client.bottom};
  EnumChildWindows(dialog, AddControl, reinterpret_cast<LPARAM>(&answer));
  for (const TextFitRequest& request : requests) {
    TextFit fit;
    fit.controlId = request.controlId;
    fit.layout = request.layout;
    if (request.layout == TextLayout::Caption) {
      MeasureCaption(dialog, request.text, fit);
    } else {
      MeasureInControl(dialog, request, fit);
    }
    answer.fits.push_back(fit);
  }
  return answer;
}

}  // namespace gui
