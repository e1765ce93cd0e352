#include <windows.h>

#include <climits>

#include "platform/utf16_text.h"

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 units are Windows' wide characters");

bool Utf8ToUtf16(const std::string& utf8, std::u16string* utf16) {
  utf16->clear();
  if (utf8.empty()) {
    return true;
  }
  if (utf8.size() > INT_MAX) {
    return false;
  }
  const int length = static_cast<int>(utf8.size());
  const int units =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (units <= 0) {
    return false;
  }
  utf16->resize(static_cast<std::size_t>(units));
  return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length,
                             reinterpret_cast<wchar_t*>(&(*utf16)[0]), units) == units;
}

bool Utf16ToUtf8(const std::u16string& utf16, std::string* utf8) {
  utf8->clear();
  if (utf16.empty()) {
    return true;
  }
  if (utf16.size() > INT_MAX) {
    return false;
  }
  const auto* wide = reinterpret_cast<const wchar_t*>(utf16.data());
  const int length = static_cast<int>(utf16.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, nullptr, 0,
                                        nullptr, nullptr);
  if (bytes <= 0) {
    return false;
  }
  utf8->resize(static_cast<std::size_t>(bytes));
  return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, length, &(*utf8)[0], bytes,
                             nullptr, nullptr) == bytes;
}
