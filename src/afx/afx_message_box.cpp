#include "afx/afx_message_box.h"

#include "afx/afx_app.h"
#include "afx/afx_wnd.h"

int AfxMessageBox(const char* text, UINT type) {
  CWinApp* app = AfxGetApp();
  HWND owner = nullptr;
  if (app != nullptr && app->mainWindow != nullptr) {
    HWND main = app->mainWindow->GetSafeHwnd();
    // Over whatever the main window has in front: the About box, a file dialog, or itself.
    owner = main != nullptr ? GetLastActivePopup(main) : nullptr;
  }
  if ((type & MB_ICONMASK) == 0) {
    type |= MB_ICONEXCLAMATION;
  }
  return MessageBoxA(owner, text, app != nullptr ? app->AppName() : "", type);
}
