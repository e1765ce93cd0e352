// A control's client object for accessibility clients (a screen reader): the system's own
// object for the window, with the role and the value that the control gives. For a control
// that paints itself, where the system's object cannot know what it shows (Wine has no
// progress-bar object at all).
#ifndef OSVANE_AFX_AFX_ACCESSIBLE_H
#define OSVANE_AFX_AFX_ACCESSIBLE_H

#include <windows.h>

#include <string>

// The answer to WM_GETOBJECT (`flags`, `objectId`) for `window`: its client object with `role`
// (a ROLE_SYSTEM_ value) and `value`; 0, as the system's default answer, for any other object
// or when the object cannot be made.
LRESULT AfxAccessibleClient(HWND window, WPARAM flags, LPARAM objectId, long role,
                            const std::wstring& value);

#endif
