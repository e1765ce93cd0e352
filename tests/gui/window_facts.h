// Facts that only the window's own process can read: its system menu (menus cannot be read
// across processes) and its dialog base units (and, in text_fit.h, how its texts fit). A small hook
// library is loaded into the window's thread; it writes them to a file beside the program's
// executable, which the driver reads.
#ifndef OSVANE_TESTS_GUI_WINDOW_FACTS_H
#define OSVANE_TESTS_GUI_WINDOW_FACTS_H

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gui {

struct MenuItem {
  bool separator = false;
  UINT id = 0;
  std::string text;
};

struct WindowFacts {
  std::vector<MenuItem> systemMenu;
  // The client area in dialog units (MapDialogRect of the dialog's own font).
  int clientWidthUnits = 0;
  int clientHeightUnits = 0;
  // Icon handles as the window answers for them, and icon resource 5 of the program as the
  // platform loads it at the standard size (one shared handle for the same resource).
  std::uintptr_t bigIcon = 0;
  std::uintptr_t smallIcon = 0;
  std::uintptr_t dragIcon = 0;
  std::uintptr_t resourceIcon = 0;
};

// The name of the registered message that asks the hook for the facts, and of the file it
// writes into the directory of the hooked program.
constexpr const char* READ_FACTS_MESSAGE = "OsvaneGuiDriver.ReadWindowFacts";
constexpr const char* FACTS_FILE = "window-facts.txt";
constexpr const char* HOOK_LIBRARY_FILE = "gui_window_facts_hook.dll";
constexpr const char* HOOK_ENTRY_NAME = "ReadWindowFactsHook";

// False with `error` set when the hook cannot be placed or does not answer in time.
bool ReadWindowFacts(HWND window, const std::string& hookLibraryPath,
                     const std::string& programDirectory, WindowFacts& facts, std::string& error);

// Places the hook on the window's thread, posts it the registered message `messageName` and
// waits for the file `answerPath` that the hook writes in answer. False with `error` set when
// the hook cannot be placed or does not answer in time.
bool AskWindowHook(HWND window, const std::string& hookLibraryPath, const char* messageName,
                   const std::string& answerPath, std::string& error);
std::string ReadFileText(const std::string& path);

// The menu as one line, for a failure's message.
std::string DescribeMenu(const std::vector<MenuItem>& menu);

// The hook's file: "menu -" for a separator, "menu ID|TEXT" for an item, "units W H",
// "icons BIG SMALL DRAG RESOURCE".
WindowFacts ParseWindowFacts(const std::string& text);

}  // namespace gui

#endif
