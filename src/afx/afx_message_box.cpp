#include "afx/afx_message_box.h"

#include <string>

#include "afx/afx_app.h"
#include "afx/afx_pointer_from_integer.h"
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

UINT WithDefaultIcon(UINT type) {
  return (type & MB_ICONMASK) == 0 ? type | MB_ICONEXCLAMATION : type;
}

const char* AppName() {
  CWinApp* app = AfxGetApp();
  return app != nullptr ? app->AppName() : "";
}

// The application's name, which comes from the ANSI file name, for the wide box's caption.
std::wstring WideAppName() {
  const char* name = AppName();
  const int units = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
  if (units <= 0) {
    return L"";
  }
  std::wstring wide(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name, -1, &wide[0], units);
  wide.resize(static_cast<std::size_t>(units) - 1);  // without the terminating zero
  return wide;
}

}  // namespace

int AfxMessageBox(const char* text, UINT type) {
  return MessageBoxA(BoxOwner(), text, AppName(), WithDefaultIcon(type));
}

int AfxMessageBox(const wchar_t* text, UINT type) {
  return MessageBoxW(BoxOwner(), text, WideAppName().c_str(), WithDefaultIcon(type));
}

template <class Text>
int CMessageBox::ShowAndCatch(const Text* text, UINT type) {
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

int CMessageBox::Show(const char* text, UINT type) {
  return ShowAndCatch(text, type);
}

int CMessageBox::Show(const wchar_t* text, UINT type) {
  return ShowAndCatch(text, type);
}

void CMessageBox::End(int result) {
  if (box != nullptr && IsWindow(box)) {
    ::EndDialog(box, result);
  }
}

LRESULT CALLBACK CMessageBox::CatchBox(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND && opening != nullptr) {
    const CREATESTRUCTA* create = PointerFromInteger<CBT_CREATEWNDA*>(lParam)->lpcs;
    if ((create->style & WS_CHILD) == 0) {
      opening->box = PointerFromInteger<HWND>(wParam);
      opening = nullptr;  // its controls and any later window are not the box
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
