// The messages by which the transfer worker reaches the main window. The worker holds the
// window's handle only, never a C++ object of the window.
#ifndef OSVANE_APP_WINDOW_MESSAGES_H
#define OSVANE_APP_WINDOW_MESSAGES_H

#include <windows.h>

// Sent after every written chunk; wParam is the bar's new position.
constexpr UINT WM_TRANSFER_PROGRESS = WM_APP + 1;
// Posted once the block is freed and the pipe closed; wParam is the TransferOutcome.
constexpr UINT WM_TRANSFER_FINISHED = WM_APP + 2;
// Posted by the window to itself: the update of the files named on the command line.
constexpr UINT WM_RUN_STARTUP_FILES = WM_APP + 3;

#endif
