// Writes a whole file under a UTF-16 name, for tests of names outside the code page (Windows).
#ifndef OSVANE_TESTS_SUPPORT_WIDE_NAMED_FILE_H
#define OSVANE_TESTS_SUPPORT_WIDE_NAMED_FILE_H

#include <windows.h>

#include <string>

inline bool WriteWideNamedFile(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return false;
  }
  DWORD written = 0;
  const bool ok =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size();
  return CloseHandle(file) && ok;
}

#endif
