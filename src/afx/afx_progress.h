// The platform's progress-bar control.
#ifndef OSVANE_AFX_AFX_PROGRESS_H
#define OSVANE_AFX_AFX_PROGRESS_H

#include <windows.h>

#include <commctrl.h>

#include "afx/afx_wnd.h"

class CProgressCtrl : public CWnd {
 public:
  void SetRange(int lower, int upper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
  }
  void SetPos(int position) { SendMessage(PBM_SETPOS, static_cast<WPARAM>(position), 0); }
};

#endif
