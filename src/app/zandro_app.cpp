#include "app/zandro_app.h"

#include <commctrl.h>

#include "app/zandro_dlg.h"
#include "platform/dynamic_library.h"
#include "platform/trace.h"

namespace {

// The settings root named for the platform; this program stores nothing under it.
constexpr const char* REGISTRY_ROOT_NAME = "Local AppWizard-Generated Applications";

}  // namespace

CZandroApp theApp;

BOOL CZandroApp::InitInstance() {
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

  CZandroDlg dialog;
  mainWindow = &dialog;
  dialog.DoModal();
  mainWindow = nullptr;
  // No message loop of our own: the program ends here.
  return FALSE;
}
