// The transfer as the taskbar button shows it: the bar's position while it runs, the error
// state after a cut-short end, nothing before the next update and once the window closes.
// A complete end clears it: the window's own bar and result line tell the rest.
#ifndef OSVANE_APP_TRANSFER_TASKBAR_H
#define OSVANE_APP_TRANSFER_TASKBAR_H

#include "afx/afx_taskbar.h"
#include "update/transfer.h"

class TransferTaskbar {
 public:
  explicit TransferTaskbar(TaskbarProgress& button) : button(button) {}

  void Attach(HWND window) { button.Attach(window); }
  // The display is reset for an update: whatever the last one left goes.
  void UpdateBegins();
  void TransferStarted();
  // After every chunk: only a new position reaches the button.
  void Moved(int position);
  void Ended(TransferOutcome outcome);
  void WindowCloses();

 private:
  enum class Shown { Nothing, Progress, Error };
  void ClearShown();

  TaskbarProgress& button;
  Shown shown = Shown::Nothing;
  int position = -1;
};

#endif
