// A window's text as UTF-16, whatever code page either program runs in.
#ifndef OSVANE_TESTS_GUI_WIDE_TEXT_H
#define OSVANE_TESTS_GUI_WIDE_TEXT_H

#include <windows.h>

#include <string>

namespace gui {

// WM_GETTEXT sent as a wide message; L"" when the window is gone or does not answer in time.
std::wstring WideText(HWND window);

}  // namespace gui

#endif
