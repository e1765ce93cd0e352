#include "wide_text.h"

#include "window_query.h"

namespace gui {

std::wstring WideText(HWND window) {
  DWORD_PTR length = 0;
  if (!IsWindow(window) ||
      !SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS,
                           &length) ||
      length == 0) {
    return L"";
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                           SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS, &copied)) {
    return L"";
  }
  text.resize(copied);
  return text;
}

}  // namespace gui
