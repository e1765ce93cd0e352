// Reading windows of another process: which ones it has, their texts, states and geometry.
// Every message sent to the other side has a timeout, so a hung program cannot hang the driver.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_WINDOW_QUERY_H
#define OSVANE_TOOLS_WINDOW_DRIVER_WINDOW_QUERY_H

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace gui {

constexpr unsigned SEND_TIMEOUT_MS = 3000;

// Top-level windows owned by process `processId`, in z-order.
std::vector<HWND> TopLevelWindows(DWORD processId, bool visibleOnly = true);
std::vector<HWND> ChildWindows(HWND parent);

std::string ClassName(HWND window);
// WM_GETTEXT; "" when the window is gone or does not answer in time.
std::string Text(HWND window);
HWND Item(HWND dialog, int id);
std::string ItemText(HWND dialog, int id);
int ControlId(HWND window);

bool Exists(HWND window);
bool Visible(HWND window);
bool Enabled(HWND window);
LONG Style(HWND window);
LONG ExStyle(HWND window);

// The keyboard focus of the thread that owns `window`.
HWND FocusOf(HWND window);
// True when `dialog` is its thread's active window and the focus is on it or one of its
// controls. Under Wine the activation can go back and forth for a moment after a window
// appears or goes, while the display's focus events arrive.
bool FocusInside(HWND dialog);
// True when the thread that owns `window` handles a sent message in time: it is back in its
// message loop, not inside a handler or still creating the window.
bool Answers(HWND window);
// True when `window` or one of its visible controls still has a part to paint.
bool PaintPending(HWND window);
RECT WindowRect(HWND window);
// The client area in screen coordinates.
RECT ClientRectOnScreen(HWND window);

// SendMessageTimeout; nothing when the window did not answer in time.
std::optional<LRESULT> SendWithTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One line per window of the process, children indented: class, id, text, state, rectangle.
// For failure messages.
std::string DescribeWindows(DWORD processId);

}  // namespace gui

#endif
