// A message box as the user sees it: caption, text, buttons, default button and icon.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_MESSAGE_BOX_H
#define OSVANE_TOOLS_WINDOW_DRIVER_MESSAGE_BOX_H

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace gui {

enum class BoxIcon { None, Exclamation, Hand, Asterisk, Question, Unknown };

const char* IconName(BoxIcon icon);

struct MessageBoxView {
  HWND window = nullptr;
  bool complete = false;  // it settled (AwaitBoxComplete) before it was read
  std::string caption;
  std::string text;
  std::vector<int> buttons;  // ids of the push buttons
  std::optional<int> defaultButton;
  BoxIcon icon = BoxIcon::None;
};

constexpr unsigned BOX_COMPLETE_TIMEOUT_MS = 5000;

// Waits until `box` is whole as the user sees it: ready (AwaitDialogReady), its text and at
// least one button in place, and the icon, if it shows one, on the screen. A box is found as
// soon as it is visible, which under load can be well before its first paint reaches the
// screen. False when it is not whole within `timeoutMs`.
bool AwaitBoxComplete(HWND box, unsigned timeoutMs = BOX_COMPLETE_TIMEOUT_MS);

// Reads the box once it is complete (or, when it does not become so, as it is then).
MessageBoxView ReadMessageBox(HWND box);

// Which standard icon the box's icon control shows on the screen: each standard icon is drawn
// off screen over the box's own background and compared pixel by pixel.
BoxIcon ShownIcon(HWND box);

}  // namespace gui

#endif
