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

CFileDialog::CFileDialog(bool openFileDialog, DWORD flags, const char* filter, CWnd* parent)
    : openFileDialog(openFileDialog),
      flags(flags),
      filter(PlatformFilter(filter)),
      parent(parent) {}

INT_PTR CFileDialog::DoModal() {
  char path[MAX_PATH] = {};
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = parent != nullptr ? parent->GetSafeHwnd() : nullptr;
  // The string keeps its own terminating zero after the final "||": the list ends there.
  dialog.lpstrFilter = filter.empty() ? nullptr : filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = MAX_PATH;
  dialog.Flags = flags;
  const BOOL chosen = openFileDialog ? GetOpenFileNameA(&dialog) : GetSaveFileNameA(&dialog);
  if (!chosen) {
    return IDCANCEL;
  }
  pathName = path;
  return IDOK;
}
