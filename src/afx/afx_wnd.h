// A thin wrapper over a window handle, and the subclassing that lets a C++ object take over
// a control's messages.
#ifndef OSVANE_AFX_AFX_WND_H
#define OSVANE_AFX_AFX_WND_H

#include <windows.h>

#include "afx/afx_message_map.h"

class CWnd {
 public:
  CWnd() = default;
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND GetSafeHwnd() const { return hwnd; }

  HWND GetDlgItem(int id) const { return ::GetDlgItem(hwnd, id); }
  // Texts in the ANSI code page, and Unicode texts, which show right under any code page.
  void SetWindowText(const char* text) { ::SetWindowTextA(hwnd, text); }
  void SetWindowText(const wchar_t* text) { ::SetWindowTextW(hwnd, text); }
  void SetDlgItemText(int id, const char* text) { ::SetDlgItemTextA(hwnd, id, text); }
  void SetDlgItemText(int id, const wchar_t* text) { ::SetDlgItemTextW(hwnd, id, text); }
  // Control `id`'s text, set only when it differs from the one shown; accessibility clients (a
  // screen reader) are then told that the control's name changed. False for the same text.
  bool SetDlgItemTextAnnounced(int id, const char* text);
  bool SetDlgItemTextAnnounced(int id, const wchar_t* text);
  HMENU GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(hwnd, revert); }
  HICON SetIcon(HICON icon, BOOL big);
  LRESULT SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageA(hwnd, message, wParam, lParam);
  }
  UINT_PTR SetTimer(UINT_PTR id, UINT periodMs) { return ::SetTimer(hwnd, id, periodMs, nullptr); }
  BOOL IsIconic() const { return ::IsIconic(hwnd); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(hwnd, rect); }
  // Centres the window over its owner, or on its screen's work area when it has none that
  // is shown, keeping it inside the work area.
  void CenterWindow();

  // Takes over the messages of dialog control `id` of `parent`, or of `window`: they reach
  // this object's message table first, and what the table leaves goes on down the window's
  // chain of subclasses to its own procedure. The object lets go when the window is destroyed
  // or the object is; subclasses put on after ours through the common controls stay in place.
  bool SubclassDlgItem(int id, CWnd& parent);
  bool SubclassWindow(HWND window);

 protected:
  // The message-table accessor: each class returns its own table, chained to its base's.
  virtual const MessageMap* GetMessageMap() const;

  HWND hwnd = nullptr;

 private:
  // Our link in the window's chain, through the common controls' subclassing.
  static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                       UINT_PTR id, DWORD_PTR object);
  UINT_PTR SubclassId() const { return reinterpret_cast<UINT_PTR>(this); }
  void Unsubclass();

  bool subclassed = false;
};

#endif
