// The main window: device status, the update button, the gradient bar, the flash-kind note
// and the result line. It is the update command's and the presence poll's front-end.
#ifndef OSVANE_APP_ZANDRO_DLG_H
#define OSVANE_APP_ZANDRO_DLG_H

#include <windows.h>

#include <string>
#include <vector>

#include "afx/afx_dialog.h"
#include "afx/afx_message_box.h"
#include "afx/afx_taskbar.h"
#include "app/given_update_file.h"
#include "app/presence_monitor.h"
#include "app/resource.h"
#include "app/transfer_taskbar.h"
#include "app/window_transfer_observer.h"
#include "controls/gradient_progress_ctrl.h"
#include "device/device_link.h"
#include "text/catalog.h"
#include "update/file_access.h"
#include "update/machine_guards.h"
#include "update/transfer_worker.h"
#include "update/update_command.h"
#include "update/update_front_end.h"

class CZandroDlg : public CDialog, private UpdateFrontEnd, private PresenceWindow {
 public:
  // `taskbarButton` shows the transfer on the window's taskbar button.
  explicit CZandroDlg(TaskbarProgress& taskbarButton);
  // The worker never outlives its window: a transfer still going is stopped and waited for.
  ~CZandroDlg() override;

  // Files named on the command line: one update of them runs once the window is up and
  // has looked for the device, unless the user has started one first.
  void GiveStartupFiles(std::vector<std::wstring> files);

 protected:
  const MessageMap* GetMessageMap() const override;
  void DoDataExchange(CDataExchange* exchange) override;
  BOOL OnInitDialog() override;
  // Enter, Escape, Cancel and the close box: during a transfer they ask first.
  void OnOK() override;
  void OnCancel() override;

 private:
  // Message handlers.
  bool OnSysCommand(UINT commandId, LPARAM parameter);
  bool OnPaint();
  HICON OnQueryDragIcon();
  bool OnTimer(UINT_PTR timerId);
  void OnUpdateFile();
  LRESULT OnTransferProgress(WPARAM position, LPARAM);
  // The worker's end: the window shows it, and a close question still open is settled.
  LRESULT OnTransferFinished(WPARAM outcome, LPARAM parameter);
  // The result line, the taskbar button and the update button after the worker's end.
  LRESULT ShowTransferEnd(WPARAM outcome, LPARAM);
  LRESULT OnQueryEndSession(WPARAM, LPARAM);
  LRESULT OnEndSession(WPARAM ending, LPARAM);
  bool OnDestroy();
  LRESULT OnTaskbarButtonCreated(WPARAM, LPARAM);
  // A failed end's result line in the error colour; every other static as the dialog paints it.
  LRESULT OnCtlColorStatic(WPARAM dc, LPARAM control);
  // WM_SYSCOLORCHANGE and WM_SETTINGCHANGE: the colours are read afresh.
  LRESULT OnSchemeChanged(WPARAM, LPARAM);
  // A drop is taken as a click of the update button is: not during a transfer, and not while
  // a box or dialog is open over the window.
  void OnDropFiles(HDROP drop);
  LRESULT OnRunStartupFiles(WPARAM, LPARAM);

  // The update command's front-end.
  bool ChooseUpdateFile(std::string* path) override;
  // The bar's start-up state, also at the start of every update.
  void ResetProgress() override;
  void SetNoteLine(const char* key) override;
  void SetResultLine(const char* key) override;
  void ShowMessage(const char* key) override;
  std::optional<Presence> LastPresence() override;
  bool StartWorker(TransferJob& job) override;
  void TransferStarted() override;

  // The presence poll's front-end.
  void ShowDeviceStatus(const char* key) override;
  void ArmPresenceTimer(std::uint32_t periodMs) override;
  void ShowLibraryMissing() override;

  // Every lookup overwrites the catalog's one buffer: hand each text on before the next. That
  // holds across modal loops as well: while a box or the file dialog is open, the presence
  // timer still ticks and the status line looks up its text. A box copies its text as it is
  // made, before its loop runs, so a text shown in a box is never read from the buffer later.
  CatalogText GetLangText(const char* section, const char* key) {
    return catalog.GetLangText(section, key);
  }
  // A control's text, the caption and a message box, from the catalog in its encoding.
  void SetCatalogText(int controlId, const char* section, const char* key);
  void SetCatalogCaption(const char* section, const char* key);
  void ShowCatalogMessage(const char* key);
  void AddAboutItem();
  void SetMessageLine(int controlId, const char* key);
  void EnableUpdateButton(bool enable);
  // After a transfer, the focus goes back to the update button if it was there at the start.
  void ReturnFocusIfDue();
  // While the update command runs, a close is held and carried out (or asked about, when the
  // command has started a transfer) once it has returned.
  void CloseAfterAsking(int endCode);
  void EndWindow(int endCode);
  // One run of the update command; nothing while one is under way.
  void RunUpdateCommand();
  // One run of the update command with `files` in place of the file dialog's choice.
  void RunWithGivenFiles(const std::vector<std::wstring>& files);

  HICON windowIcon;
  CGradientProgressCtrl progressBar;
  TextCatalog catalog;
  DeviceLink deviceLink;
  PlatformFileAccess files;
  PresenceMonitor presence;
  // One update at a time on this computer, and no sleep while it transfers; what cannot be
  // had goes to the trace.
  MachineGuards guards;
  UpdateCommand command;
  // "Stop the transfer and close?", open while it waits for an answer.
  CMessageBox closeQuestion;
  // From the file dialog to the command's return: its message loops may bring a close.
  bool commandRunning = false;
  // The end code of a close that came while the command ran; 0 for none.
  int heldCloseCode = 0;
  // The session ends (WM_ENDSESSION) while the command runs: no transfer may start.
  bool sessionEnding = false;
  // The focus was on the update button when the transfer started.
  bool focusBackDue = false;
  HWND focusBeforeCommand = nullptr;
  WindowTransferObserver transferObserver;
  TransferTaskbar taskbar;
  GivenUpdateFile givenFile;
  std::vector<std::wstring> startupFiles;
  bool startupRunDue = false;
  // The result line tells of a failed end: it is painted in the error colour.
  bool resultLineFailed = false;
  // Last, so that it goes first: the worker ends before anything it reports to.
  TransferWorker transfer;
};

#endif
