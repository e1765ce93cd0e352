// Texts of another process's windows as UTF-16, whatever code page either program runs
// under, and the conversions that give the texts a scenario expects.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_WIDE_TEXT_H
#define OSVANE_TOOLS_WINDOW_DRIVER_WIDE_TEXT_H

#include <windows.h>

#include <string>

namespace gui {

// A file name with Latin with a diacritic, a dash, Cyrillic, Japanese and Korean: outside
// any one ANSI code page.
constexpr const wchar_t* WIDE_FILE_NAME =
    L"Pr\u00FCfung \u2013 \u0422\u0435\u0441\u0442 \u30D5\u30A1\u30FC\u30E0 \uD55C\uAD6D\uC5B4.osv";

// WM_GETTEXT in its wide form; "" when the window is gone or does not answer in time.
std::wstring WideText(HWND window);
std::wstring WideItemText(HWND dialog, int id);

// `bytes` read in code page `codePage` (CP_UTF8 for UTF-8), and back.
std::wstring FromCodePage(UINT codePage, const std::string& bytes);
std::string ToCodePage(UINT codePage, const std::wstring& text);

// For failure messages: the text as UTF-8.
std::string Printable(const std::wstring& text);

}  // namespace gui

#endif
