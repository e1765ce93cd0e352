// How the main window's file dialog offers update files.
#ifndef OSVANE_APP_UPDATE_FILE_CHOICE_H
#define OSVANE_APP_UPDATE_FILE_CHOICE_H

#include <windows.h>

#include <commdlg.h>

// Two entries, the first preselected: update files, and every file. The blanks next to the
// first two separators belong to the texts beside them.
constexpr const char* UPDATE_FILE_FILTER = "(*.osv,*.OSV) | *.osv;*.OSV | All File(*.*)|*.*||";
// The file must exist; no read-only check box.
constexpr DWORD UPDATE_FILE_DIALOG_FLAGS = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;

#endif
