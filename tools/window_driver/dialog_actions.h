// Acting on another process's windows the way a user would, by posted messages, so the driver
// never waits on a modal loop it has just opened.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_DIALOG_ACTIONS_H
#define OSVANE_TOOLS_WINDOW_DRIVER_DIALOG_ACTIONS_H

#include <windows.h>

#include <optional>
#include <string>

namespace gui {

// How long a dialog's state must stay put before it counts as settled.
constexpr unsigned SETTLE_MS = 50;
constexpr unsigned READY_TIMEOUT_MS = 5000;

// Waits until `dialog` is ready for the user: shown, back in its message loop, active with the
// focus on one of its controls, and nothing of it left to paint, all steadily. False when it
// is not within `timeoutMs`.
bool AwaitDialogReady(HWND dialog, unsigned timeoutMs = READY_TIMEOUT_MS);
// The control with the keyboard focus in `dialog`, once `dialog` has it; nullptr when it does
// not within `timeoutMs` (right after a box on top has gone, the focus comes back a moment
// later).
HWND AwaitFocus(HWND dialog, unsigned timeoutMs = READY_TIMEOUT_MS);

// WM_COMMAND(id, BN_CLICKED) with the button's window, as a click sends it.
bool ClickButton(HWND dialog, int id);
bool PostSystemCommand(HWND window, UINT command);
bool PostClose(HWND window);
// WM_KEYDOWN then WM_KEYUP of `virtualKey` to `target` (the focused control, for the dialog
// manager to see).
bool PostKey(HWND target, UINT virtualKey);
// The key to the control that has the focus in `dialog`, once it has it (AwaitFocus).
bool PostKeyToFocus(HWND dialog, UINT virtualKey);

// Types `path` into the file dialog, once it has set itself up, and confirms it.
bool ChooseFile(HWND fileDialog, const std::string& path);
bool CancelFileDialog(HWND fileDialog);

// The id of the dialog's push button drawn as the default one (BS_DEFPUSHBUTTON); nothing
// when none is. (DM_GETDEFID keeps the template's id in message boxes under Wine.)
std::optional<int> DefaultButton(HWND dialog);

// WM_QUERYENDSESSION as a shutdown sends it; nothing when the window did not answer.
std::optional<bool> QueryEndSession(HWND window);

}  // namespace gui

#endif
