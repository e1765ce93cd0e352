// The application: prepares the platform and runs the main window; the program ends when
// the window closes.
#ifndef OSVANE_APP_ZANDRO_APP_H
#define OSVANE_APP_ZANDRO_APP_H

#include "afx/afx_app.h"

class CZandroApp : public CWinApp {
 public:
  CZandroApp() = default;
  ~CZandroApp() override = default;

  BOOL InitInstance() override;
};

#endif
