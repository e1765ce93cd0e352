#include <windows.h>

#include <shellapi.h>

#include "platform/command_arguments.h"
#include "platform/utf16_text.h"

std::vector<std::string> CommandArgumentsUtf8(int argc, char** argv) {
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  bool whole = wide != nullptr && count == argc;
  for (int i = 0; whole && i < count; ++i) {
    const std::u16string text(reinterpret_cast<const char16_t*>(wide[i]));
    std::string utf8;
    whole = Utf16ToUtf8(text, &utf8);
    arguments.push_back(utf8);
  }
  if (wide != nullptr) {
    LocalFree(wide);
  }
  if (!whole) {
    // The system's and the runtime's splitting disagree, or an argument is no valid UTF-16:
    // the runtime's arguments are all there is.
    arguments.assign(argv, argv + argc);
  }
  return arguments;
}
