#include "app/zandro_app.h"

#include <commctrl.h>

#include "app/given_update_file.h"
#include "app/zandro_dlg.h"
#include "platform/dynamic_library.h"
#include "platform/trace.h"

namespace {

// The settings root named for the platform; this program stores nothing under it.
constexpr const char* REGISTRY_ROOT_NAME = "Local AppWizard-Generated Applications";

// The object by which the window of this session is found; apart from any update lock.
constexpr const wchar_t* ONE_WINDOW_NAME = L"Local\\Osvane.Window";
// How long a second start waits for the first one's window, which may be just coming up.
constexpr DWORD OTHER_WINDOW_WAIT_MS = 10000;

}  // namespace

CZandroApp::CZandroApp(TaskbarProgress* taskbarButton)
    : taskbarButton(taskbarButton), oneWindow(ONE_WINDOW_NAME) {}

BOOL CZandroApp::InitInstance() {
  if (!oneWindow.ClaimOrActivateOther(OTHER_WINDOW_WAIT_MS)) {
    return FALSE;  // the other window is in front now: nothing of ours is shown
  }
  // Before anything loads a library: never from the current directory.
  HardenLibrarySearch();
  // A window program has no standard error to trace to.
  SetTraceSink(TraceSink::DebugOutput);

  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);

  CWinApp::InitInstance();
  SetRegistryKey(REGISTRY_ROOT_NAME);

  CTaskbarButton realButton;
  CZandroDlg dialog(taskbarButton != nullptr ? *taskbarButton : realButton);
  dialog.GiveStartupFiles(FilesOnCommandLine());
  mainWindow = &dialog;
  dialog.DoModal();
  mainWindow = nullptr;
  // No message loop of our own: the program ends here.
  return FALSE;
}

void CZandroApp::OnMainWindowCreated(HWND window) {
  oneWindow.Announce(window);
}
