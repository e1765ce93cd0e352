#include "app/zandro_dlg.h"

#include "afx/afx_app.h"
#include "afx/afx_gdi.h"
#include "afx/afx_message_box.h"
#include "app/about_dlg.h"
#include "app/catalog_text_display.h"
#include "app/transfer_wait.h"
#include "app/window_messages.h"
#include "app/window_timers.h"
#include "text/catalog_keys.h"
#include "update/block_allocator.h"
#include "update/transfer_job.h"

namespace {

// The colours of the bar at start-up and at the start of every update.
constexpr Colour BAR_START_COLOUR = 0x808000;  // green 128, blue 128
constexpr Colour BAR_END_COLOUR = 0x800000;    // blue 128
constexpr Colour BAR_TEXT_COLOUR = 0x008000;   // green 128

}  // namespace

CZandroDlg::CZandroDlg(TaskbarProgress& taskbarButton)
    : CDialog(IDD_OSVANE_DIALOG, nullptr),
      windowIcon(AfxGetApp()->LoadIcon(IDR_MAINFRAME)),
      presence(deviceLink, *this),
      command(*this, UpdateServices{files, GeneralHeap(), deviceLink, guards}, TheTransferJob()),
      taskbar(taskbarButton) {}

CZandroDlg::~CZandroDlg() {
  StopAndJoinTransfer(transfer);
}

const MessageMap* CZandroDlg::GetMessageMap() const {
  static const MessageMapEntry entries[] = {
      AFX_ON_SYSCOMMAND(CZandroDlg, OnSysCommand),
      AFX_ON_PAINT(CZandroDlg, OnPaint),
      AFX_ON_QUERYDRAGICON(CZandroDlg, OnQueryDragIcon),
      AFX_ON_TIMER(CZandroDlg, OnTimer),
      AFX_ON_BN_CLICKED(CZandroDlg, IDC_UPDATE_FILE, OnUpdateFile),
      AFX_ON_MESSAGE(CZandroDlg, WM_TRANSFER_PROGRESS, OnTransferProgress),
      AFX_ON_MESSAGE(CZandroDlg, WM_TRANSFER_FINISHED, OnTransferFinished),
      AFX_ON_MESSAGE(CZandroDlg, WM_QUERYENDSESSION, OnQueryEndSession),
      AFX_ON_MESSAGE(CZandroDlg, WM_ENDSESSION, OnEndSession),
      AFX_ON_DESTROY(CZandroDlg, OnDestroy),
      AFX_ON_MESSAGE(CZandroDlg, TaskbarButtonCreatedMessage(), OnTaskbarButtonCreated),
      AFX_ON_DROPFILES(CZandroDlg, OnDropFiles),
      AFX_ON_MESSAGE(CZandroDlg, WM_RUN_STARTUP_FILES, OnRunStartupFiles),
      AFX_ON_MESSAGE(CZandroDlg, WM_CTLCOLORSTATIC, OnCtlColorStatic),
      AFX_ON_MESSAGE(CZandroDlg, WM_SYSCOLORCHANGE, OnSchemeChanged),
      AFX_ON_MESSAGE(CZandroDlg, WM_SETTINGCHANGE, OnSchemeChanged),
  };
  static const MessageMap map{CDialog::GetMessageMap(), entries,
                              sizeof entries / sizeof entries[0]};
  return &map;
}

void CZandroDlg::DoDataExchange(CDataExchange* exchange) {
  CDialog::DoDataExchange(exchange);
  DDX_Control(exchange, IDC_PROGRESS_BAR, progressBar);
}

BOOL CZandroDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AddAboutItem();
  SetIcon(windowIcon, TRUE);
  SetIcon(windowIcon, FALSE);

  SetCatalogCaption(SECTION_TITLE, KEY_WINDOW_CAPTION);
  SetCatalogText(IDC_UPDATE_FILE, SECTION_CONTROL, KEY_UPDATE_BUTTON);
  SetCatalogText(IDCANCEL, SECTION_CONTROL, KEY_CLOSE_BUTTON);
  SetCatalogText(IDC_DEVICE_STATUS, SECTION_MESSAGE, KEY_DEVICE_ABSENT);

  ResetProgress();
  taskbar.Attach(GetSafeHwnd());
  DragAcceptFiles(GetSafeHwnd(), TRUE);
  SetTimer(PRESENCE_TIMER_ID, PRESENCE_FIRST_POLL_MS);
  return TRUE;  // the focus goes to the first tab stop, the Cancel button
}

void CZandroDlg::AddAboutItem() {
  HMENU systemMenu = GetSystemMenu(FALSE);
  if (systemMenu == nullptr) {
    return;
  }
  char text[256];
  if (LoadStringA(AfxGetInstanceHandle(), IDS_ABOUTBOX, text, sizeof text) <= 0) {
    return;
  }
  AppendMenuA(systemMenu, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(systemMenu, MF_STRING, IDM_ABOUTBOX, text);
}

void CZandroDlg::ResetProgress() {
  taskbar.UpdateBegins();
  progressBar.SetRange(0, 100);
  progressBar.SetPos(0);
  progressBar.ShowPercent(true);
  progressBar.SetStartColor(BAR_START_COLOUR);
  progressBar.SetEndColor(BAR_END_COLOUR);
  progressBar.SetTextColor(BAR_TEXT_COLOUR);
}

bool CZandroDlg::OnSysCommand(UINT commandId, LPARAM) {
  if ((commandId & 0xFFF0) != IDM_ABOUTBOX) {
    return false;  // Move, Close and the rest as the platform does them
  }
  CAboutDlg about(this);
  about.DoModal();
  ReturnFocusIfDue();  // a transfer may have ended behind the box
  return true;
}

bool CZandroDlg::OnPaint() {
  if (!IsIconic()) {
    return false;  // the dialog's own painting
  }
  CPaintDC dc(*this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  const int iconWidth = GetSystemMetrics(SM_CXICON);
  const int iconHeight = GetSystemMetrics(SM_CYICON);
  RECT client;
  GetClientRect(&client);
  const int x = (client.right - client.left - iconWidth + 1) / 2;
  const int y = (client.bottom - client.top - iconHeight + 1) / 2;
  dc.DrawIcon(x, y, windowIcon);
  return true;
}

HICON CZandroDlg::OnQueryDragIcon() {
  return windowIcon;
}

bool CZandroDlg::OnTimer(UINT_PTR timerId) {
  if (timerId != PRESENCE_TIMER_ID) {
    return false;
  }
  presence.Tick();
  ReturnFocusIfDue();  // a transfer may have ended behind the library's box
  // The files named at the start wait for the first look for the device, and for no box to
  // be open over the window (the poll's own may be).
  if (startupRunDue && IsWindowEnabled(GetSafeHwnd())) {
    startupRunDue = false;
    PostMessageA(GetSafeHwnd(), WM_RUN_STARTUP_FILES, 0, 0);
  }
  return true;
}

void CZandroDlg::OnOK() {
  CloseAfterAsking(IDOK);
}

void CZandroDlg::OnCancel() {
  CloseAfterAsking(IDCANCEL);
}

void CZandroDlg::CloseAfterAsking(int endCode) {
  if (commandRunning) {
    // Its file dialog or a box is open, or it is about to start a transfer: what the close
    // means is known once it has returned.
    if (heldCloseCode == 0) {
      heldCloseCode = endCode;
    }
    return;
  }
  if (transfer.Running()) {
    if (closeQuestion.IsOpen()) {
      return;  // asked already: the box is still open
    }
    const int answer = ShowCatalogText(
        GetLangText(SECTION_MESSAGE, KEY_CLOSE_DURING_TRANSFER),
        [this](auto text) { return closeQuestion.Show(text, MB_YESNO | MB_DEFBUTTON2); });
    // A transfer that ended while the question was open has ended the question with No.
    if (answer != IDYES) {
      ReturnFocusIfDue();
      return;
    }
    // It may have ended while the question was open; if not, it ends now, cleanly.
    StopAndJoinTransfer(transfer);
  }
  EndWindow(endCode);
}

void CZandroDlg::EndWindow(int endCode) {
  // The About box, the library's box or any other box open over the window goes with it,
  // instead of keeping the program without its window.
  EndOwnedDialogs(GetSafeHwnd(), IDCANCEL);
  EndDialog(endCode);
}

LRESULT CZandroDlg::OnTransferFinished(WPARAM outcome, LPARAM parameter) {
  // Handled inside the question's modal loop when the question is open: the end text is in
  // place before the box goes, and the window stays with it.
  const LRESULT result = ShowTransferEnd(outcome, parameter);
  if (!transfer.Running()) {
    closeQuestion.End(IDNO);
  }
  return result;
}

LRESULT CZandroDlg::OnQueryEndSession(WPARAM, LPARAM) {
  // The user's session must not end under a running transfer, nor under a command that may
  // start one.
  return transfer.Running() || commandRunning ? FALSE : TRUE;
}

LRESULT CZandroDlg::OnEndSession(WPARAM ending, LPARAM) {
  // The session ends all the same (a forced end): the system ends the program once this
  // returns. A command under way must not start a transfer that would then be cut: it may
  // still finish its steps, but no worker starts, and the window closes after it. A running
  // transfer cannot be saved here either way.
  if (ending != FALSE && commandRunning) {
    sessionEnding = true;
    CloseAfterAsking(IDCANCEL);
  }
  return 0;
}

bool CZandroDlg::OnDestroy() {
  taskbar.WindowCloses();
  return false;  // the dialog's own clean-up goes on
}

LRESULT CZandroDlg::OnSchemeChanged(WPARAM, LPARAM) {
  // A high-contrast theme turned on or off, or other colours: the bar paints by the scheme it
  // has read, and the result line takes its colour afresh at its next paint.
  progressBar.RereadScheme();
  InvalidateRect(GetDlgItem(IDC_RESULT_LINE), nullptr, TRUE);
  return 0;
}

LRESULT CZandroDlg::OnTaskbarButtonCreated(WPARAM, LPARAM) {
  // A new button (Explorer restarted, say) knows nothing of what the old one showed.
  taskbar.Attach(GetSafeHwnd());
  return 0;
}
