#include "afx/afx_dialog.h"

#include <cstring>
#include <vector>

#include "afx/afx_app.h"
#include "afx/afx_pointer_from_integer.h"

namespace {

// The window class of dialogs made from templates and of message boxes.
constexpr const char* DIALOG_CLASS_NAME = "#32770";

bool OwnedBy(HWND window, HWND owner) {
  for (HWND up = GetWindow(window, GW_OWNER); up != nullptr; up = GetWindow(up, GW_OWNER)) {
    if (up == owner) {
      return true;
    }
  }
  return false;
}

struct OwnedDialogs {
  HWND owner;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectOwnedDialog(HWND window, LPARAM context) {
  auto* owned = PointerFromInteger<OwnedDialogs*>(context);
  char className[16] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::strcmp(className, DIALOG_CLASS_NAME) == 0 && OwnedBy(window, owned->owner)) {
    owned->found.push_back(window);
  }
  return TRUE;
}

}  // namespace

void EndOwnedDialogs(HWND owner, int result) {
  if (owner == nullptr) {
    return;
  }
  // Collected first: ending one changes nothing of the others, but the list is read whole.
  OwnedDialogs owned{owner, {}};
  EnumThreadWindows(GetCurrentThreadId(), &CollectOwnedDialog, reinterpret_cast<LPARAM>(&owned));
  // Each modal loop ends once the handler that runs inside the innermost one has returned.
  for (HWND dialog : owned.found) {
    ::EndDialog(dialog, result);
  }
}

void DDX_Control(CDataExchange* exchange, int id, CWnd& control) {
  control.SubclassDlgItem(id, exchange->dialog);
}

INT_PTR CDialog::DoModal() {
  HWND owner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
  // A Unicode dialog, so that a wide caption is kept whole: an ANSI one would take it
  // through the ANSI code page. ANSI texts reach it converted, as they always did.
  return DialogBoxParamW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(templateId), owner,
                         &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int result) {
  ::EndDialog(hwnd, result);
}

void CDialog::UpdateData() {
  CDataExchange exchange(*this);
  DoDataExchange(&exchange);
}

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::OnInitDialog() {
  UpdateData();
  return TRUE;
}

void CDialog::OnOK() {
  EndDialog(IDOK);
}

void CDialog::OnCancel() {
  EndDialog(IDCANCEL);
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = PointerFromInteger<CDialog*>(lParam);
    SetWindowLongPtrA(window, DWLP_USER, lParam);
    self->hwnd = window;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->mainWindow == self) {
      app->OnMainWindowCreated(window);
    }
    RECT before;
    GetWindowRect(window, &before);
    const BOOL result = self->OnInitDialog();
    // A dialog that its template and its initialisation leave where the dialog manager put
    // it is centred over its owner, or on the screen.
    RECT after;
    GetWindowRect(window, &after);
    if (EqualRect(&before, &after)) {
      self->CenterWindow();
    }
    return result;
  }
  auto* self = PointerFromInteger<CDialog*>(GetWindowLongPtrA(window, DWLP_USER));
  if (self == nullptr) {
    return FALSE;  // before the dialog's initialisation: the dialog manager's defaults
  }
  const INT_PTR handled = self->HandleMessage(message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrA(window, DWLP_USER, 0);
    self->hwnd = nullptr;
  }
  return handled;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (DispatchMessageMap(GetMessageMap(), *this, message, wParam, lParam, &result)) {
    // A dialog procedure returns a static's brush and a drag icon itself (as it would the
    // few other messages of that kind, which no table here takes); every other answer goes
    // into the dialog's result slot.
    if (message == WM_CTLCOLORSTATIC || message == WM_QUERYDRAGICON) {
      return static_cast<INT_PTR>(result);
    }
    SetWindowLongPtrA(hwnd, DWLP_MSGRESULT, result);
    return TRUE;
  }
  // Enter, Escape, the close box and the buttons with the standard ids all arrive as a click
  // (notification code 0) of IDOK or IDCANCEL.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    if (LOWORD(wParam) == IDOK) {
      OnOK();
      return TRUE;
    }
    if (LOWORD(wParam) == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
  }
  return FALSE;
}
