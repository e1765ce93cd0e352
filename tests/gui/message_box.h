// A message box as the user sees it: caption, text, buttons, default button and icon.
#ifndef OSVANE_TESTS_GUI_MESSAGE_BOX_H
#define OSVANE_TESTS_GUI_MESSAGE_BOX_H

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace gui {

enum class BoxIcon { None, Exclamation, Hand, Asterisk, Question, Unknown };

const char* IconName(BoxIcon icon);

struct MessageBoxView {
  HWND window = nullptr;
  std::string caption;
  std::string text;
  std::vector<int> buttons;  // ids of the push buttons
  std::optional<int> defaultButton;
  BoxIcon icon = BoxIcon::None;
};

MessageBoxView ReadMessageBox(HWND box);

// Which standard icon the box's icon control shows on the screen: each standard icon is drawn
// off screen over the box's own background and compared pixel by pixel.
BoxIcon ShownIcon(HWND box);

}  // namespace gui

#endif
