#include "afx/afx_system_scheme.h"

namespace {

const CSystemScheme systemScheme;
const CSystemScheme* schemeInUse = &systemScheme;

}  // namespace

bool CSystemScheme::HighContrast() const {
  HIGHCONTRASTA contrast{};
  contrast.cbSize = sizeof contrast;
  return SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) != FALSE &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

COLORREF CSystemScheme::Colour(int index) const {
  return GetSysColor(index);
}

const CSystemScheme& AfxGetSystemScheme() {
  return *schemeInUse;
}

void AfxSetSystemScheme(const CSystemScheme* scheme) {
  schemeInUse = scheme != nullptr ? scheme : &systemScheme;
}
