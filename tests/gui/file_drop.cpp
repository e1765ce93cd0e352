#include "file_drop.h"

#include "tools/window_driver/wide_text.h"
#include "update_file.h"
#include "window_facts.h"

namespace gui {

bool DropFiles(HWND window, const std::string& hookLibraryPath, const std::string& programDirectory,
               const std::vector<std::wstring>& files, std::string& error) {
  std::string request;
  for (const std::wstring& file : files) {
    request += ToCodePage(CP_UTF8, file) + "\n";
  }
  if (!WriteBinaryFile(programDirectory + "\\" + DROP_REQUEST_FILE, request)) {
    error = "cannot write the drop request";
    return false;
  }
  const std::string answerPath = programDirectory + "\\" + DROP_ANSWER_FILE;
  if (!AskWindowHook(window, hookLibraryPath, DROP_FILES_MESSAGE, answerPath, error)) {
    return false;
  }
  const std::string answer = ReadFileText(answerPath);
  if (answer.rfind("posted ", 0) != 0) {
    error = "the drop was not posted: " + answer;
    return false;
  }
  return true;
}

}  // namespace gui
