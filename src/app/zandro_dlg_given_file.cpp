// The main window's update files from outside its file dialog: named on the command line or
// dropped on the window.
#include <utility>

#include "afx/afx_dropped_files.h"
#include "app/window_messages.h"
#include "app/zandro_dlg.h"

void CZandroDlg::GiveStartupFiles(std::vector<std::wstring> files) {
  startupFiles = std::move(files);
  startupRunDue = !startupFiles.empty();
}

LRESULT CZandroDlg::OnRunStartupFiles(WPARAM, LPARAM) {
  if (transfer.Running()) {
    return 0;
  }
  // The window is drawn before the command's steps, which dispatch no messages of their own.
  UpdateWindow(GetSafeHwnd());
  RunWithGivenFiles(startupFiles);
  return 0;
}

void CZandroDlg::OnDropFiles(HDROP drop) {
  // Read and released at once: the run below may keep a box open for as long as it likes.
  const std::vector<std::wstring> dropped = TakeDroppedFiles(drop);
  if (transfer.Running() || !IsWindowEnabled(GetSafeHwnd())) {
    return;
  }
  startupRunDue = false;
  RunWithGivenFiles(dropped);
}

void CZandroDlg::RunWithGivenFiles(const std::vector<std::wstring>& files) {
  givenFile.Give(files);
  RunUpdateCommand();
  // A run that was refused as busy took nothing: the next click must open the dialog.
  givenFile.Forget();
}
