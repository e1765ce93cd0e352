#include <windows.h>

#include <climits>

#include "platform/ansi_text.h"

std::string AnsiToUtf8(const std::string& ansi) {
  if (ansi.empty() || ansi.size() > INT_MAX) {
    return "";
  }
  // A byte that the code page does not define becomes its default character, as it does on
  // the way to the window.
  const int length = static_cast<int>(ansi.size());
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (units <= 0) {
    return "";
  }
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, &wide[0], units);
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    return "";
  }
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, &utf8[0], bytes, nullptr, nullptr);
  return utf8;
}
