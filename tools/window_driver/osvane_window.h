// What the driver knows of Osvane's windows: the control ids of the main dialog, and how to
// tell its main dialog, message boxes, file dialog and About box apart.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_OSVANE_WINDOW_H
#define OSVANE_TOOLS_WINDOW_DRIVER_OSVANE_WINDOW_H

#include <windows.h>

#include <string>
#include <vector>

#include "app/resource.h"

namespace gui {

// Controls of the main dialog, as the program's resources number them.
constexpr int ID_CLOSE_BUTTON = IDCANCEL;
constexpr int ID_UPDATE_BUTTON = IDC_UPDATE_FILE;
constexpr int ID_UPDATE_GROUP = IDC_UPDATE_FRAME;
constexpr int ID_STATUS_LINE = IDC_DEVICE_STATUS;
constexpr int ID_PROGRESS_BAR = IDC_PROGRESS_BAR;
constexpr int ID_NOTE_LINE = IDC_FLASH_NOTE;
constexpr int ID_RESULT_LINE = IDC_RESULT_LINE;
constexpr int ID_WEB_ADDRESS = IDC_WEB_ADDRESS;

constexpr UINT SYSTEM_COMMAND_ABOUT = IDM_ABOUTBOX;
constexpr int ID_FILE_NAME = 1148;             // the file dialog's file-name box
constexpr int ID_BOX_TEXT = 0xFFFF;            // a message box's text
constexpr UINT PROGRESS_GET_POSITION = 0x408;  // PBM_GETPOS

constexpr const char* DIALOG_CLASS = "#32770";
constexpr const char* PROGRESS_CLASS = "msctls_progress32";
constexpr const char* ABOUT_CAPTION = "About Download";

// The main dialog: the one with the progress bar. nullptr when it is not (yet) there.
HWND FindMainWindow(DWORD processId);
// Visible dialogs of the process that are message boxes with `caption`.
std::vector<HWND> FindMessageBoxes(DWORD processId, const std::string& caption);
HWND FindFileDialog(DWORD processId);
HWND FindDialogWithCaption(DWORD processId, const std::string& caption);

// A static's texts of a dialog in z-order, for boxes without fixed ids.
std::vector<std::string> StaticTexts(HWND dialog);

// PBM_GETPOS of the bar; -1 when it does not answer.
int ProgressPosition(HWND mainWindow);

}  // namespace gui

#endif
