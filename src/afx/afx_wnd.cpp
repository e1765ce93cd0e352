#include "afx/afx_wnd.h"

namespace {

// The window property that leads from a subclassed control to its C++ object.
constexpr const char* OBJECT_PROPERTY = "Osvane.CWnd";

const MessageMap NO_MESSAGES{nullptr, nullptr, 0};

}  // namespace

bool DispatchMessageMap(const MessageMap* map, CWnd& window, UINT message, WPARAM wParam,
                        LPARAM lParam, LRESULT* result) {
  for (; map != nullptr; map = map->base) {
    for (std::size_t i = 0; i < map->count; ++i) {
      const MessageMapEntry& entry = map->entries[i];
      if (entry.message != message) {
        continue;
      }
      if (message == WM_COMMAND &&
          (entry.commandId != LOWORD(wParam) || entry.notifyCode != HIWORD(wParam))) {
        continue;
      }
      if (entry.thunk(window, wParam, lParam, result)) {
        return true;
      }
      // The handler declined: the default handling, not a base class entry, takes it.
      return false;
    }
  }
  return false;
}

CWnd::~CWnd() {
  Unsubclass();
}

const MessageMap* CWnd::GetMessageMap() const {
  return &NO_MESSAGES;
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

void CWnd::CenterWindow() {
  RECT window;
  ::GetWindowRect(hwnd, &window);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT work = monitor.rcWork;

  RECT around = work;
  HWND owner = ::GetWindow(hwnd, GW_OWNER);
  if (owner != nullptr && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
    ::GetWindowRect(owner, &around);
  }
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  LONG left = around.left + (around.right - around.left - width) / 2;
  LONG top = around.top + (around.bottom - around.top - height) / 2;
  // Keep it on the screen, its caption first.
  if (left + width > work.right) {
    left = work.right - width;
  }
  if (top + height > work.bottom) {
    top = work.bottom - height;
  }
  left = left < work.left ? work.left : left;
  top = top < work.top ? work.top : top;
  ::SetWindowPos(hwnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool CWnd::SubclassDlgItem(int id, CWnd& parent) {
  if (hwnd != nullptr) {
    return hwnd == parent.GetDlgItem(id);  // bound already: later exchanges change nothing
  }
  HWND control = parent.GetDlgItem(id);
  if (control == nullptr || !SetPropA(control, OBJECT_PROPERTY, this)) {
    return false;
  }
  hwnd = control;
  originalProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
  return true;
}

void CWnd::Unsubclass() {
  if (hwnd == nullptr || originalProc == nullptr) {
    return;
  }
  SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(originalProc));
  RemovePropA(hwnd, OBJECT_PROPERTY);
  originalProc = nullptr;
  hwnd = nullptr;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<CWnd*>(GetPropA(window, OBJECT_PROPERTY));
  if (self == nullptr) {
    return DefWindowProcA(window, message, wParam, lParam);
  }
  const WNDPROC original = self->originalProc;
  if (message == WM_NCDESTROY) {
    // The control goes: hand it back to its own procedure, which cleans up after itself.
    self->Unsubclass();
    return CallWindowProcA(original, window, message, wParam, lParam);
  }
  LRESULT result = 0;
  if (DispatchMessageMap(self->GetMessageMap(), *self, message, wParam, lParam, &result)) {
    return result;
  }
  return CallWindowProcA(original, window, message, wParam, lParam);
}
