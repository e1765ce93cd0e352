// The application's message box: modal over the window in front, the application's name as
// its caption, and the exclamation icon unless the type names another.
#ifndef OSVANE_AFX_AFX_MESSAGE_BOX_H
#define OSVANE_AFX_AFX_MESSAGE_BOX_H

#include <windows.h>

// The text in the ANSI code page, or in Unicode.
int AfxMessageBox(const char* text, UINT type = MB_OK);
int AfxMessageBox(const wchar_t* text, UINT type = MB_OK);

// The same box, for a question that events can settle while it is open: the program can end
// it as if a button had been pressed. One object asks one question at a time.
class CMessageBox {
 public:
  CMessageBox() = default;
  CMessageBox(const CMessageBox&) = delete;
  CMessageBox& operator=(const CMessageBox&) = delete;

  // Shows the box and returns the button pressed, or the result that End gave it.
  int Show(const char* text, UINT type = MB_OK);
  int Show(const wchar_t* text, UINT type = MB_OK);
  bool IsOpen() const { return showing; }
  // Ends the open box with `result`; nothing when none is open. A message handler that runs
  // inside the box's own modal loop may call it: Show returns once that handler is done.
  void End(int result);

 private:
  static LRESULT CALLBACK CatchBox(int code, WPARAM wParam, LPARAM lParam);
  template <class Text>
  int ShowAndCatch(const Text* text, UINT type);

  bool showing = false;
  HWND box = nullptr;  // when the box has been found
};

#endif
