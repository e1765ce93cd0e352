// The colour a control's text shows in on the screen: the pixels of its client area that are
// not the background.
#ifndef OSVANE_TESTS_GUI_TEXT_INK_H
#define OSVANE_TESTS_GUI_TEXT_INK_H

#include <windows.h>

#include <cstdint>

namespace gui {

struct TextInk {
  int pixels = 0;  // not the background
  int exact = 0;   // of those, exactly the colour asked about
  // Of those, a mix of the background and that colour, as the smoothed edges of text in it
  // are; a text in any other colour has few.
  int blended = 0;
  std::uint32_t stray = 0;  // the first pixel that is no such mix, to tell in a failure
};

TextInk ReadTextInk(HWND control, std::uint32_t background, std::uint32_t colour);

}  // namespace gui

#endif
