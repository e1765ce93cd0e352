// The system's colour scheme as the window paints by it: whether a high-contrast theme is on,
// and the system colours. A test program may put a scheme of its own in its place (Wine lets
// no program turn high contrast on); the program itself never does, so nothing outside the
// process can choose what it takes.
#ifndef OSVANE_AFX_AFX_SYSTEM_SCHEME_H
#define OSVANE_AFX_AFX_SYSTEM_SCHEME_H

#include <windows.h>

class CSystemScheme {
 public:
  virtual ~CSystemScheme() = default;
  // SPI_GETHIGHCONTRAST's HCF_HIGHCONTRASTON.
  virtual bool HighContrast() const;
  // GetSysColor.
  virtual COLORREF Colour(int index) const;
};

// The scheme in use: the system's unless a test program has set its own.
const CSystemScheme& AfxGetSystemScheme();
// `scheme` in place of the system's, for as long as it lives; nullptr for the system's again.
void AfxSetSystemScheme(const CSystemScheme* scheme);

#endif
