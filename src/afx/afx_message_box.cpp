#include "afx/afx_message_box.h"

#include "afx/afx_app.h"
#include "afx/afx_wnd.h"

namespace {

// The box that a CMessageBox on this thread is opening and has not found yet.
thread_local CMessageBox* opening = nullptr;

HWND BoxOwner() {
  CWinApp* app = AfxGetApp();
  if (app == nullptr || app->mainWindow == nullptr) {
    return nullptr;
  }
  HWND main = app->mainWindow->GetSafeHwnd();
  // Over whatever the main window has in front: the About box, a file dialog, or itself.
  return main != nullptr ? GetLastActivePopup(main) : nullptr;
}

}  // namespace

int AfxMessageBox(const char* text, UINT type) {
  CWinApp* app = AfxGetApp();
  if ((type & MB_ICONMASK) == 0) {
    type |= MB_ICONEXCLAMATION;
  }
  return MessageBoxA(BoxOwner(), text, app != nullptr ? app->AppName() : "", type);
}

int CMessageBox::Show(const char* text, UINT type) {
  // The box is the first top-level window that the call creates on this thread: a hook on
  // the thread's window creations catches its handle.
  CMessageBox* outer = opening;
  opening = this;
  showing = true;
  HHOOK hook = SetWindowsHookExA(WH_CBT, &CMessageBox::CatchBox, nullptr, GetCurrentThreadId());
  const int answer = AfxMessageBox(text, type);
  if (hook != nullptr) {
    UnhookWindowsHookEx(hook);
  }
  opening = outer;
  showing = false;
  box = nullptr;
  return answer;
}

void CMessageBox::End(int result) {
  if (box != nullptr && IsWindow(box)) {
    ::EndDialog(box, result);
  }
}

LRESULT CALLBACK CMessageBox::CatchBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && opening != nullptr) {
    const CREATESTRUCTA* create = reinterpret_cast<CBT_CREATEWNDA*>(lParam)->lpcs;
    if ((create->style & WS_CHILD) == 0) {
      opening->box = reinterpret_cast<HWND>(wParam);
      opening = nullptr;  // its controls and any later window are not the box
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
