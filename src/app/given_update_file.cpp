#include "app/given_update_file.h"

#include <windows.h>

#include <shellapi.h>

#include "platform/utf16_text.h"

bool CorePathFromWide(const std::wstring& wide, std::string* path) {
  return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()), path);
}

void GivenUpdateFile::Give(const std::vector<std::wstring>& files) {
  given = true;
  path.clear();
  chosen = files.size() == 1 && !files.front().empty() && CorePathFromWide(files.front(), &path);
}

bool GivenUpdateFile::Take(bool* isChosen, std::string* chosenPath) {
  if (!given) {
    return false;
  }
  given = false;
  *isChosen = chosen;
  if (chosen) {
    *chosenPath = path;
  }
  return true;
}

namespace {

std::wstring FullPath(const wchar_t* name) {
  const DWORD needed = GetFullPathNameW(name, 0, nullptr, nullptr);
  if (needed == 0) {
    return name;  // the file services will refuse it with their own reason
  }
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(name, needed, &full[0], nullptr);
  if (length == 0 || length >= needed) {
    return name;
  }
  full.resize(length);
  return full;
}

}  // namespace

std::vector<std::wstring> FilesOnCommandLine() {
  std::vector<std::wstring> files;
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr) {
    return files;
  }
  // The program's own name comes first.
  for (int i = 1; i < count; ++i) {
    files.push_back(FullPath(arguments[i]));
  }
  LocalFree(arguments);
  return files;
}
