#include "afx/afx_app.h"

#include "afx/afx_wnd.h"

namespace {

CWinApp* theApplication = nullptr;

}  // namespace

CWinApp::CWinApp() {
  theApplication = this;
}

CWinApp::~CWinApp() {
  if (theApplication == this) {
    theApplication = nullptr;
  }
}

BOOL CWinApp::InitInstance() {
  return TRUE;
}

HICON CWinApp::LoadIcon(UINT id) const {
  return ::LoadIconA(instance, MAKEINTRESOURCEA(id));
}

std::string ApplicationNameFromPath(const std::string& executablePath) {
  std::string name = executablePath.substr(executablePath.find_last_of("\\/") + 1);
  const std::size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) {
    name.erase(dot);
  }
  return name;
}

void CWinApp::TakeNameFromExecutable() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(instance, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return;
  }
  appName = ApplicationNameFromPath(std::string(path, length));
}

CWinApp* AfxGetApp() {
  return theApplication;
}

HINSTANCE AfxGetInstanceHandle() {
  return theApplication != nullptr ? theApplication->Instance() : GetModuleHandleA(nullptr);
}

int AfxRunApplication(HINSTANCE instance) {
  CWinApp* app = AfxGetApp();
  if (app == nullptr) {
    return 1;
  }
  app->instance = instance;
  app->TakeNameFromExecutable();
  // The window has come and gone inside InitInstance: there are no messages left to serve.
  app->InitInstance();
  return 0;
}
