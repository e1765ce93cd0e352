// The common file-open dialog.
#ifndef OSVANE_AFX_AFX_FILE_DIALOG_H
#define OSVANE_AFX_AFX_FILE_DIALOG_H

#include <windows.h>

#include <commdlg.h>

#include <string>

class CWnd;

// A filter in the platform's form: each '|' becomes a '\0', and the string's own terminator
// follows the final "||", so the list ends with two zeros.
std::string PlatformFilter(const char* filter);

class CFileDialog {
 public:
  // `filter` lists display texts and patterns separated by '|' and ends with "||".
  CFileDialog(DWORD flags, const char* filter, CWnd* parent);

  // IDOK when a file was chosen; IDCANCEL when the dialog ended any other way.
  INT_PTR DoModal();
  // The chosen path exactly as the dialog gave it, in UTF-16: a name outside the ANSI code
  // page stays whole.
  const std::wstring& GetPathName() const { return pathName; }

 private:
  DWORD flags;
  std::string filter;  // in the platform's form: '\0' between the parts
  CWnd* parent;
  std::wstring pathName;
};

#endif
