#include "window_query.h"

#include <cstdio>

namespace gui {

namespace {

struct TopLevelSearch {
  DWORD processId;
  bool visibleOnly;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM raw) {
  auto& search = *reinterpret_cast<TopLevelSearch*>(raw);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.processId && (!search.visibleOnly || IsWindowVisible(window))) {
    search.found.push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND window, LPARAM raw) {
  reinterpret_cast<std::vector<HWND>*>(raw)->push_back(window);
  return TRUE;
}

std::string Describe(HWND window) {
  RECT rect = WindowRect(window);
  char line[512];
  std::snprintf(line, sizeof line, "%s id=%d \"%s\"%s%s [%ld,%ld %ldx%ld]",
                ClassName(window).c_str(), ControlId(window), Text(window).c_str(),
                Visible(window) ? "" : " hidden", Enabled(window) ? "" : " disabled", rect.left,
                rect.top, rect.right - rect.left, rect.bottom - rect.top);
  return line;
}

}  // namespace

std::vector<HWND> TopLevelWindows(DWORD processId, bool visibleOnly) {
  TopLevelSearch search{processId, visibleOnly, {}};
  EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> children;
  EnumChildWindows(parent, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

std::string ClassName(HWND window) {
  char name[256] = "";
  int length = GetClassNameA(window, name, sizeof name);
  return std::string(name, length > 0 ? length : 0);
}

std::optional<LRESULT> SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, SEND_TIMEOUT_MS,
                           &result)) {
    return std::nullopt;
  }
  return static_cast<LRESULT>(result);
}

std::string Text(HWND window) {
  if (!IsWindow(window)) {
    return "";
  }
  std::optional<LRESULT> length = SendWithTimeout(window, WM_GETTEXTLENGTH, 0, 0);
  if (!length || *length <= 0) {
    return "";
  }
  std::string text(static_cast<std::size_t>(*length) + 1, '\0');
  std::optional<LRESULT> copied =
      SendWithTimeout(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(copied && *copied > 0 ? static_cast<std::size_t>(*copied) : 0);
  return text;
}

HWND Item(HWND dialog, int id) {
  return GetDlgItem(dialog, id);
}

std::string ItemText(HWND dialog, int id) {
  HWND item = Item(dialog, id);
  return item != nullptr ? Text(item) : "";
}

int ControlId(HWND window) {
  return GetDlgCtrlID(window);
}

bool Exists(HWND window) {
  return IsWindow(window) != FALSE;
}

bool Visible(HWND window) {
  return IsWindowVisible(window) != FALSE;
}

bool Enabled(HWND window) {
  return IsWindowEnabled(window) != FALSE;
}

LONG Style(HWND window) {
  return GetWindowLongA(window, GWL_STYLE);
}

LONG ExStyle(HWND window) {
  return GetWindowLongA(window, GWL_EXSTYLE);
}

HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(window, nullptr);
  if (thread == 0 || !GetGUIThreadInfo(thread, &info)) {
    return nullptr;
  }
  return info.hwndFocus;
}

bool FocusInside(HWND dialog) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  if (thread == 0 || !GetGUIThreadInfo(thread, &info) || info.hwndActive != dialog) {
    return false;
  }
  return info.hwndFocus == dialog || (info.hwndFocus != nullptr && IsChild(dialog, info.hwndFocus));
}

bool Answers(HWND window) {
  return SendWithTimeout(window, WM_NULL, 0, 0).has_value();
}

bool PaintPending(HWND window) {
  if (GetUpdateRect(window, nullptr, FALSE)) {
    return true;
  }
  for (HWND child : ChildWindows(window)) {
    if (Visible(child) && GetUpdateRect(child, nullptr, FALSE)) {
      return true;
    }
  }
  return false;
}

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientRectOnScreen(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  POINT corner{0, 0};
  ClientToScreen(window, &corner);
  OffsetRect(&rect, corner.x, corner.y);
  return rect;
}

std::string DescribeWindows(DWORD processId) {
  std::string text;
  for (HWND window : TopLevelWindows(processId, false)) {
    text += Describe(window) + "\n";
    for (HWND child : ChildWindows(window)) {
      text += "    " + Describe(child) + "\n";
    }
  }
  return text.empty() ? "(no windows)\n" : text;
}

}  // namespace gui
