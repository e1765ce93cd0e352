// The application: prepares the platform and runs the main window; the program ends when
// the window closes.
#ifndef OSVANE_APP_ZANDRO_APP_H
#define OSVANE_APP_ZANDRO_APP_H

#include "afx/afx_app.h"
#include "afx/afx_single_instance.h"
#include "afx/afx_taskbar.h"

class CZandroApp : public CWinApp {
 public:
  // The window shows its transfer on `taskbarButton`, or on the real taskbar button when
  // none is given.
  explicit CZandroApp(TaskbarProgress* taskbarButton = nullptr);
  ~CZandroApp() override = default;

  // A second start while a window is open brings that window to the front and ends.
  BOOL InitInstance() override;
  void OnMainWindowCreated(HWND window) override;

 private:
  TaskbarProgress* const taskbarButton;
  CSingleInstance oneWindow;
};

#endif
