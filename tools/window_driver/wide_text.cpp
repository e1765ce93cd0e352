#include "wide_text.h"

#include <vector>

#include "window_query.h"

namespace gui {

std::wstring WideText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS,
                           &length)) {
    return L"";
  }
  std::vector<wchar_t> text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                           SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &copied)) {
    return L"";
  }
  return std::wstring(text.data(), copied < text.size() ? copied : text.size() - 1);
}

std::wstring WideItemText(HWND dialog, int id) {
  HWND item = Item(dialog, id);
  return item != nullptr ? WideText(item) : L"";
}

std::wstring FromCodePage(UINT codePage, const std::string& bytes) {
  if (bytes.empty()) {
    return L"";
  }
  const int length = static_cast<int>(bytes.size());
  const int units = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
  std::wstring text(units > 0 ? static_cast<std::size_t>(units) : 0, L'\0');
  if (units > 0) {
    MultiByteToWideChar(codePage, 0, bytes.data(), length, &text[0], units);
  }
  return text;
}

std::string ToCodePage(UINT codePage, const std::wstring& text) {
  if (text.empty()) {
    return "";
  }
  const int length = static_cast<int>(text.size());
  const int bytes =
      WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  std::string converted(bytes > 0 ? static_cast<std::size_t>(bytes) : 0, '\0');
  if (bytes > 0) {
    WideCharToMultiByte(codePage, 0, text.data(), length, &converted[0], bytes, nullptr, nullptr);
  }
  return converted;
}

std::string Printable(const std::wstring& text) {
  return ToCodePage(CP_UTF8, text);
}

}  // namespace gui
