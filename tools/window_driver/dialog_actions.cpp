#include "dialog_actions.h"

#include "gui_clock.h"
#include "osvane_window.h"
#include "window_query.h"

namespace gui {

bool AwaitDialogReady(HWND dialog, unsigned timeoutMs) {
  return WaitUntilSteady(
      [&] {
        return Exists(dialog) && Visible(dialog) && Answers(dialog) && FocusInside(dialog) &&
               !PaintPending(dialog);
      },
      SETTLE_MS, timeoutMs);
}

HWND AwaitFocus(HWND dialog, unsigned timeoutMs) {
  HWND focus = nullptr;
  const bool inside = WaitUntilSteady(
      [&] {
        const bool holds = FocusInside(dialog);
        focus = holds ? FocusOf(dialog) : nullptr;
        return holds;
      },
      SETTLE_MS, timeoutMs);
  return inside ? focus : nullptr;
}

bool ClickButton(HWND dialog, int id) {
  return PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                      reinterpret_cast<LPARAM>(Item(dialog, id))) != FALSE;
}

bool PostSystemCommand(HWND window, UINT command) {
  return PostMessageA(window, WM_SYSCOMMAND, command, 0) != FALSE;
}

bool PostClose(HWND window) {
  return PostMessageA(window, WM_CLOSE, 0, 0) != FALSE;
}

bool PostKey(HWND target, UINT virtualKey) {
  if (target == nullptr) {
    return false;  // PostMessage would take it for a message to the driver's own thread
  }
  UINT scanCode = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
  LPARAM down = 1 | static_cast<LPARAM>(scanCode) << 16;
  LPARAM up = down | 1L << 30 | static_cast<LPARAM>(1u << 31);
  return PostMessageA(target, WM_KEYDOWN, virtualKey, down) &&
         PostMessageA(target, WM_KEYUP, virtualKey, up);
}

bool PostKeyToFocus(HWND dialog, UINT virtualKey) {
  HWND focus = AwaitFocus(dialog);
  return focus != nullptr && PostKey(focus, virtualKey);
}

bool ChooseFile(HWND fileDialog, const std::string& path) {
  // A name typed while the dialog still sets itself up could be overwritten: wait until its
  // thread is back in its message loop (no settling, so that scenarios can time the choice).
  if (!WaitUntil([&] { return Visible(fileDialog) && Answers(fileDialog); }, READY_TIMEOUT_MS)) {
    return false;
  }
  HWND name = Item(fileDialog, ID_FILE_NAME);
  if (name == nullptr ||
      !SendWithTimeout(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()))) {
    return false;
  }
  return ClickButton(fileDialog, IDOK);
}

bool CancelFileDialog(HWND fileDialog) {
  return ClickButton(fileDialog, IDCANCEL);
}

std::optional<int> DefaultButton(HWND dialog) {
  for (HWND child : ChildWindows(dialog)) {
    if (ClassName(child) == "Button" && Visible(child) &&
        (Style(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return ControlId(child);
    }
  }
  return std::nullopt;
}

std::optional<bool> QueryEndSession(HWND window) {
  std::optional<LRESULT> answer = SendWithTimeout(window, WM_QUERYENDSESSION, 0, 0);
  if (!answer) {
    return std::nullopt;
  }
  return *answer != 0;
}

}  // namespace gui
