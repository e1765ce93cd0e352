// The main window as the front-end of the update command, the transfer and the presence poll.
#include <cstring>

#include "afx/afx_file_dialog.h"
#include "afx/afx_message_box.h"
#include "afx/afx_pointer_from_integer.h"
#include "afx/afx_system_scheme.h"
#include "app/catalog_text_display.h"
#include "app/transfer_wait.h"
#include "app/update_file_choice.h"
#include "app/window_timers.h"
#include "app/zandro_dlg.h"
#include "geometry/text_colours.h"
#include "text/catalog_keys.h"

void CZandroDlg::OnUpdateFile() {
  // The button is disabled during a transfer; a click that reaches us all the same does
  // nothing, and the command itself refuses while a worker owns the job.
  if (transfer.Running()) {
    return;
  }
  startupRunDue = false;  // the user's own update goes first, and alone
  RunUpdateCommand();
}

void CZandroDlg::RunUpdateCommand() {
  if (commandRunning) {
    return;  // a click posted into its own file dialog or box
  }
  commandRunning = true;
  focusBeforeCommand = GetFocus();
  command.Run();
  commandRunning = false;
  const int held = heldCloseCode;
  heldCloseCode = 0;
  if (held != 0) {
    CloseAfterAsking(held);  // asks first when the command has started a transfer
  }
}

bool CZandroDlg::ChooseUpdateFile(std::string* path) {
  bool given = false;
  if (givenFile.Take(&given, path)) {
    return given;
  }
  CFileDialog dialog(UPDATE_FILE_DIALOG_FLAGS, UPDATE_FILE_FILTER, this);
  if (dialog.DoModal() != IDOK) {
    return false;
  }
  // The core carries paths in UTF-8; the file services turn them back into these very UTF-16
  // units at the system call. A name that is no valid UTF-16 cannot make that trip whole and
  // counts as no choice.
  return CorePathFromWide(dialog.GetPathName(), path);
}

void CZandroDlg::SetCatalogText(int controlId, const char* section, const char* key) {
  ShowCatalogText(GetLangText(section, key),
                  [this, controlId](auto text) { SetDlgItemText(controlId, text); });
}

void CZandroDlg::SetCatalogCaption(const char* section, const char* key) {
  ShowCatalogText(GetLangText(section, key), [this](auto text) { SetWindowText(text); });
}

void CZandroDlg::ShowCatalogMessage(const char* key) {
  ShowCatalogText(GetLangText(SECTION_MESSAGE, key), [](auto text) { return AfxMessageBox(text); });
}

void CZandroDlg::SetMessageLine(int controlId, const char* key) {
  // A new text is announced to a screen reader; the poll's same text again is neither set
  // nor announced.
  if (key == nullptr) {
    SetDlgItemTextAnnounced(controlId, "");
    return;
  }
  ShowCatalogText(GetLangText(SECTION_MESSAGE, key), [this, controlId](auto text) {
    return SetDlgItemTextAnnounced(controlId, text);
  });
}

void CZandroDlg::SetNoteLine(const char* key) {
  SetMessageLine(IDC_FLASH_NOTE, key);
}

void CZandroDlg::SetResultLine(const char* key) {
  // Whatever lands on this line but the complete end tells of a failure.
  const bool failed = key != nullptr && std::strcmp(key, KEY_TRANSFER_COMPLETE) != 0;
  const bool recolour = failed != resultLineFailed;
  resultLineFailed = failed;
  SetMessageLine(IDC_RESULT_LINE, key);
  if (recolour) {
    // The same text in another colour: the static would not repaint by itself.
    InvalidateRect(GetDlgItem(IDC_RESULT_LINE), nullptr, TRUE);
  }
}

LRESULT CZandroDlg::OnCtlColorStatic(WPARAM dc, LPARAM control) {
  if (!resultLineFailed || PointerFromInteger<HWND>(control) != GetDlgItem(IDC_RESULT_LINE)) {
    return 0;  // the dialog's own colours
  }
  // Read at every paint, so that a change of theme shows at the next one. The static fills
  // its background as the dialog does.
  const CSystemScheme& scheme = AfxGetSystemScheme();
  const Colour face = scheme.Colour(COLOR_BTNFACE);
  const HDC context = PointerFromInteger<HDC>(dc);
  SetTextColor(context,
               ErrorTextColour(face, scheme.Colour(COLOR_WINDOWTEXT), scheme.HighContrast()));
  SetBkColor(context, face);
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

void CZandroDlg::ShowMessage(const char* key) {
  if (key != nullptr) {
    ShowCatalogMessage(key);
  }
}

std::optional<Presence> CZandroDlg::LastPresence() {
  return presence.LastPresence();
}

bool CZandroDlg::StartWorker(TransferJob& job) {
  if (sessionEnding) {
    return false;  // it would be cut short when the system ends the program
  }
  transferObserver.SetWindow(GetSafeHwnd());
  if (!transfer.Start(job, transferObserver)) {
    return false;
  }
  EnableUpdateButton(false);
  return true;
}

void CZandroDlg::TransferStarted() {
  ArmPresenceTimer(PRESENCE_PRESENT_PERIOD_MS);
  taskbar.TransferStarted();
}

void CZandroDlg::EnableUpdateButton(bool enable) {
  HWND button = GetDlgItem(IDC_UPDATE_FILE);
  if (!enable) {
    // The file dialog has just given the focus back, or is still doing so: the button that
    // opened it counts as holding it.
    const HWND focus = GetFocus();
    focusBackDue = focus == button || (focus == nullptr && focusBeforeCommand == button);
    if (focus == button) {
      // A disabled control must not keep the focus, or the keyboard goes dead.
      SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(IDCANCEL)), TRUE);
    }
  }
  EnableWindow(button, enable);
  if (enable) {
    ReturnFocusIfDue();
  }
}

void CZandroDlg::ReturnFocusIfDue() {
  // With a box over the window the dialog cannot take the focus: the box's end brings it back
  // to Close, and the move is made then.
  if (!focusBackDue || transfer.Running() || !IsWindowEnabled(GetSafeHwnd())) {
    return;
  }
  focusBackDue = false;
  SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(IDC_UPDATE_FILE)), TRUE);
}

LRESULT CZandroDlg::OnTransferProgress(WPARAM position, LPARAM) {
  progressBar.SetPos(static_cast<int>(position));
  taskbar.Moved(static_cast<int>(position));
  return 0;
}

LRESULT CZandroDlg::ShowTransferEnd(WPARAM outcome, LPARAM) {
  if (!transfer.Running()) {
    return 0;  // stopped and collected on the way to closing
  }
  // The worker has done its end steps; what is left of it ends at once.
  JoinTransfer(transfer);
  const auto ended = static_cast<TransferOutcome>(outcome);
  const bool complete = ended == TransferOutcome::Complete;
  SetResultLine(complete ? KEY_TRANSFER_COMPLETE : KEY_TRANSFER_CUT_SHORT);
  taskbar.Ended(ended);
  EnableUpdateButton(true);
  return 0;
}

void CZandroDlg::ShowDeviceStatus(const char* key) {
  SetMessageLine(IDC_DEVICE_STATUS, key);
}

void CZandroDlg::ArmPresenceTimer(std::uint32_t periodMs) {
  SetTimer(PRESENCE_TIMER_ID, periodMs);
}

void CZandroDlg::ShowLibraryMissing() {
  // A close while it is open takes it along, as every box over the window.
  AfxMessageBox(LIBRARY_UNLOADED_TEXT);
}
