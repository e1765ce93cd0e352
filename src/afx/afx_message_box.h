// The application's message box: modal over the window in front, the application's name as
// its caption, and the exclamation icon unless the type names another.
#ifndef OSVANE_AFX_AFX_MESSAGE_BOX_H
#define OSVANE_AFX_AFX_MESSAGE_BOX_H

#include <windows.h>

int AfxMessageBox(const char* text, UINT type = MB_OK);

#endif
