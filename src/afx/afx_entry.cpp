// The platform's entry point for a GUI program: everything happens in the application object.
#include <windows.h>

#include "afx/afx_app.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  return AfxRunApplication(instance);
}
