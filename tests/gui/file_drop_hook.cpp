// The hook library's half of a drop: the DROPFILES block with wide names, as the shell makes
// it, in the program's own memory.
#include <windows.h>

#include <shlobj.h>

#include <cstring>
#include <sstream>

#include "file_drop.h"

namespace gui {

namespace {

std::wstring FromUtf8(const std::string& text) {
  const int units =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(units > 0 ? static_cast<std::size_t>(units) : 0, L'\0');
  if (units > 0) {
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
  }
  return wide;
}

}  // namespace

std::string PostDrop(HWND window, const std::string& request) {
  // The names one after the other, each with its zero, and one more zero at the end.
  std::wstring names;
  std::istringstream lines(request);
  std::string line;
  std::size_t count = 0;
  while (std::getline(lines, line)) {
    if (!line.empty()) {
      names += FromUtf8(line);
      names += L'\0';
      ++count;
    }
  }
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* drop = static_cast<DROPFILES*>(memory != nullptr ? GlobalLock(memory) : nullptr);
  if (drop == nullptr) {
    return "no memory for the drop";
  }
  drop->pFiles = sizeof(DROPFILES);
  drop->pt = POINT{20, 20};
  drop->fNC = FALSE;
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  // The receiver releases it with DragFinish.
  if (!PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0)) {
    GlobalFree(memory);
    return "cannot post WM_DROPFILES";
  }
  return "posted " + std::to_string(count);
}

}  // namespace gui
