#include <windows.h>

#include "record_file.h"

namespace devsim {

bool RecordFile::Open(const std::string& path, std::string& error) {
  Close();
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "cannot create the file (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  handle = reinterpret_cast<std::intptr_t>(file);
  return true;
}

bool RecordFile::Write(const void* data, std::size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes, static_cast<DWORD>(size), &written,
                   nullptr) ||
        written == 0) {
      return false;
    }
    bytes += written;
    size -= written;
  }
  return true;
}

void RecordFile::Close() {
  if (handle != -1) {
    CloseHandle(reinterpret_cast<HANDLE>(handle));
    handle = -1;
  }
}

}  // namespace devsim
