// The application object: one static instance per program, whose InitInstance runs the
// program once the platform's entry point has started.
#ifndef OSVANE_AFX_AFX_APP_H
#define OSVANE_AFX_AFX_APP_H

#include <windows.h>

#include <string>

class CWnd;

class CWinApp {
 public:
  // The application takes its executable's file name, less the extension, as its name.
  CWinApp();
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The program's whole run: a dialog application runs its window modally in here. It answers
  // false (no message loop of the application's own), as the platform has it; none follows
  // here whatever the answer, since there is no window left to serve: the program ends.
  virtual BOOL InitInstance();
  // The main window has been created and is being initialised.
  virtual void OnMainWindowCreated(HWND /*window*/) {}

  // Icon resource `id` at the system's standard icon size.
  HICON LoadIcon(UINT id) const;
  // Names the root of the settings store. Nothing of this program is ever stored there, so
  // the name is not kept.
  void SetRegistryKey(const char* /*rootName*/) {}

  const char* AppName() const { return appName.c_str(); }
  HINSTANCE Instance() const { return instance; }

  CWnd* mainWindow = nullptr;

 private:
  friend int AfxRunApplication(HINSTANCE instance);
  void TakeNameFromExecutable();

  std::string appName;
  HINSTANCE instance = nullptr;
};

// An application's name as the platform forms it: the executable's file name less its
// extension ("C:\\Tools\\Osvane.exe" gives "Osvane").
std::string ApplicationNameFromPath(const std::string& executablePath);

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();

// The program's entry: starts the one application object.
int AfxRunApplication(HINSTANCE instance);

#endif
