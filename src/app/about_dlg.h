// The About box, opened from the main window's system menu. Its texts are fixed in its
// template.
#ifndef OSVANE_APP_ABOUT_DLG_H
#define OSVANE_APP_ABOUT_DLG_H

#include "afx/afx_dialog.h"
#include "app/resource.h"

class CAboutDlg : public CDialog {
 public:
  explicit CAboutDlg(CWnd* parent) : CDialog(IDD_ABOUTBOX, parent) {}
  ~CAboutDlg() override = default;
};

#endif
