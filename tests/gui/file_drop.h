// Files dropped on a window as the shell drops them: a DROPFILES block in the window's own
// process (a memory handle means nothing in another), posted with WM_DROPFILES. The hook
// library of window_facts.h builds and posts it inside the program.
#ifndef OSVANE_TESTS_GUI_FILE_DROP_H
#define OSVANE_TESTS_GUI_FILE_DROP_H

#include <windows.h>

#include <string>
#include <vector>

namespace gui {

constexpr const char* DROP_FILES_MESSAGE = "OsvaneGuiDriver.DropFiles";
// Beside the program: the names to drop, one UTF-8 line each, and the hook's answer.
constexpr const char* DROP_REQUEST_FILE = "drop-request.txt";
constexpr const char* DROP_ANSWER_FILE = "drop-answer.txt";

// Drops `files` on `window`. False with `error` set when the drop could not be posted.
bool DropFiles(HWND window, const std::string& hookLibraryPath, const std::string& programDirectory,
               const std::vector<std::wstring>& files, std::string& error);

// In the program's process: builds the drop of the request's names and posts it to
// `window`. Returns the answer for the driver: "posted N" or what failed.
std::string PostDrop(HWND window, const std::string& request);

}  // namespace gui

#endif
