#include "afx/afx_wnd.h"

#include <commctrl.h>

#include "afx/afx_pointer_from_integer.h"

#include <string>

namespace {

const MessageMap NO_MESSAGES{nullptr, nullptr, 0};

int TextLength(HWND window, const char*) {
  return GetWindowTextLengthA(window);
}
int TextLength(HWND window, const wchar_t*) {
  return GetWindowTextLengthW(window);
}
void GetText(HWND window, char* text, int size) {
  GetWindowTextA(window, text, size);
}
void GetText(HWND window, wchar_t* text, int size) {
  GetWindowTextW(window, text, size);
}
void SetText(HWND window, const char* text) {
  SetWindowTextA(window, text);
}
void SetText(HWND window, const wchar_t* text) {
  SetWindowTextW(window, text);
}

template <typename Char>
bool SetTextAnnounced(HWND control, const Char* text) {
  if (control == nullptr) {
    return false;
  }
  std::basic_string<Char> shown(static_cast<std::size_t>(TextLength(control, text)) + 1, Char{});
  GetText(control, &shown[0], static_cast<int>(shown.size()));
  shown.resize(std::char_traits<Char>::length(shown.c_str()));
  if (shown == text) {
    return false;
  }
  SetText(control, text);
  // The system raises nothing for a static's new text on every platform (Wine raises none).
  NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, control, OBJID_CLIENT, CHILDID_SELF);
  return true;
}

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

bool CWnd::SetDlgItemTextAnnounced(int id, const char* text) {
  return SetTextAnnounced(GetDlgItem(id), text);
}

bool CWnd::SetDlgItemTextAnnounced(int id, const wchar_t* text) {
  return SetTextAnnounced(GetDlgItem(id), text);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
  return PointerFromInteger<HICON>(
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
  return SubclassWindow(parent.GetDlgItem(id));
}

bool CWnd::SubclassWindow(HWND window) {
  if (hwnd != nullptr || window == nullptr ||
      !SetWindowSubclass(window, &CWnd::SubclassProc, SubclassId(),
                         reinterpret_cast<DWORD_PTR>(this))) {
    return false;
  }
  hwnd = window;
  subclassed = true;
  return true;
}

void CWnd::Unsubclass() {
  if (!subclassed) {
    return;
  }
  // Takes out our link only: subclasses put on after ours keep theirs.
  RemoveWindowSubclass(hwnd, &CWnd::SubclassProc, SubclassId());
  subclassed = false;
  hwnd = nullptr;
}

LRESULT CALLBACK CWnd::SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                    UINT_PTR, DWORD_PTR object) {
  auto* self = PointerFromInteger<CWnd*>(object);
  if (message == WM_NCDESTROY) {
    // The window's last message: a subclass lets go of it before passing the message on.
    self->Unsubclass();
  } else {
    LRESULT result = 0;
    if (DispatchMessageMap(self->GetMessageMap(), *self, message, wParam, lParam, &result)) {
      return result;
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}
