// Modal dialogs from templates. One static dialog procedure finds the C++ object through the
// parameter of the dialog's creation and hands every message to the object's message table.
#ifndef OSVANE_AFX_AFX_DIALOG_H
#define OSVANE_AFX_AFX_DIALOG_H

#include <windows.h>

#include "afx/afx_wnd.h"

// The data exchange between a dialog's controls and its members: here, binding controls to
// the members that handle their messages.
class CDataExchange {
 public:
  explicit CDataExchange(CWnd& dialog) : dialog(dialog) {}
  CWnd& dialog;
};

// Binds control `id` to `control`, which then handles the control's messages. Binding an
// already bound control again changes nothing; a control that cannot be bound keeps the
// platform's own handling.
void DDX_Control(CDataExchange* exchange, int id, CWnd& control);

// Ends every dialog and message box of this thread that `owner` owns, directly or through
// another such box, with `result`: a window that goes must not leave one behind, running its
// own modal loop and keeping the program alive.
void EndOwnedDialogs(HWND owner, int result);

class CDialog : public CWnd {
 public:
  CDialog(UINT templateId, CWnd* parent) : templateId(templateId), parent(parent) {}

  // Creates the window from its template, runs it until it ends, destroys it. Returns the
  // end code, or -1 when the window could not be created.
  INT_PTR DoModal();
  void EndDialog(int result);
  // Runs the data exchange.
  void UpdateData();

 protected:
  virtual void DoDataExchange(CDataExchange* exchange);
  // The base initialisation runs the first data exchange. True lets the dialog manager put
  // the focus on the first tab stop.
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  const UINT templateId;
  CWnd* const parent;
};

#endif
