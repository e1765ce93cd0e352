#include "osvane_window.h"

#include "window_query.h"

namespace gui {

namespace {

bool IsDialog(HWND window) {
  return ClassName(window) == DIALOG_CLASS;
}

}  // namespace

HWND FindMainWindow(DWORD processId) {
  for (HWND window : TopLevelWindows(processId)) {
    HWND bar = Item(window, ID_PROGRESS_BAR);
    if (IsDialog(window) && bar != nullptr && ClassName(bar) == PROGRESS_CLASS) {
      return window;
    }
  }
  return nullptr;
}

std::vector<HWND> FindMessageBoxes(DWORD processId, const std::string& caption) {
  std::vector<HWND> boxes;
  for (HWND window : TopLevelWindows(processId)) {
    if (IsDialog(window) && Item(window, ID_BOX_TEXT) != nullptr && Text(window) == caption) {
      boxes.push_back(window);
    }
  }
  return boxes;
}

HWND FindFileDialog(DWORD processId) {
  for (HWND window : TopLevelWindows(processId)) {
    if (IsDialog(window) && Item(window, ID_FILE_NAME) != nullptr) {
      return window;
    }
  }
  return nullptr;
}

HWND FindDialogWithCaption(DWORD processId, const std::string& caption) {
  for (HWND window : TopLevelWindows(processId)) {
    if (IsDialog(window) && Text(window) == caption) {
      return window;
    }
  }
  return nullptr;
}

std::vector<std::string> StaticTexts(HWND dialog) {
  std::vector<std::string> texts;
  for (HWND child : ChildWindows(dialog)) {
    if (ClassName(child) == "Static" && (Style(child) & SS_TYPEMASK) != SS_ICON) {
      texts.push_back(Text(child));
    }
  }
  return texts;
}

int ProgressPosition(HWND mainWindow) {
  std::optional<LRESULT> position =
      SendWithTimeout(Item(mainWindow, ID_PROGRESS_BAR), PROGRESS_GET_POSITION, 0, 0);
  return position ? static_cast<int>(*position) : -1;
}

}  // namespace gui
