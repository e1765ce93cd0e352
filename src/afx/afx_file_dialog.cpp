#include "afx/afx_file_dialog.h"

#include "afx/afx_wnd.h"

std::string PlatformFilter(const char* filter) {
  std::string converted = filter != nullptr ? filter : "";
  for (char& c : converted) {
    if (c == '|') {
      c = '\0';
    }
  }
  return converted;
}

CFileDialog::CFileDialog(DWORD flags, const char* filter, CWnd* parent)
    : flags(flags), filter(PlatformFilter(filter)), parent(parent) {}

INT_PTR CFileDialog::DoModal() {
  // The filter's texts are 8-bit, in the ANSI code page; its inner zeros convert as well.
  std::wstring wideFilter(filter.size(), L'\0');
  if (!filter.empty()) {
    const int units = MultiByteToWideChar(CP_ACP, 0, filter.data(), static_cast<int>(filter.size()),
                                          &wideFilter[0], static_cast<int>(wideFilter.size()));
    wideFilter.resize(units > 0 ? static_cast<std::size_t>(units) : 0);
  }
  wchar_t path[MAX_PATH] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
  // The string keeps its own terminating zero after the final "||": the list ends there.
  dialog.lpstrFilter = wideFilter.empty() ? nullptr : wideFilter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.Flags = flags;
  if (!GetOpenFileNameW(&dialog)) {
    return IDCANCEL;
  }
  pathName = path;
  return IDOK;
}
