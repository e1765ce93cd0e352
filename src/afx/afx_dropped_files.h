// Files dropped on a window (WM_DROPFILES, once the window has called DragAcceptFiles).
#ifndef OSVANE_AFX_AFX_DROPPED_FILES_H
#define OSVANE_AFX_AFX_DROPPED_FILES_H

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

// The full paths in the drop, in UTF-16 and of any length, in the drop's order. The drop's
// memory is released here, whatever it holds: the caller must not use `drop` afterwards.
std::vector<std::wstring> TakeDroppedFiles(HDROP drop);

#endif
