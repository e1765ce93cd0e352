// Osvane's window with a colour scheme that a test can switch, installed as Osvane.exe by the
// high-contrast scenarios (Wine lets no program turn high contrast on). The file that
// OSVANE_TEST_SCHEME names is read at every question: "on" followed by the colours of
// COLOR_HIGHLIGHT, COLOR_HIGHLIGHTTEXT, COLOR_BTNFACE and COLOR_BTNTEXT (0xBBGGRR) is a
// high-contrast theme with those colours; anything else, or no file, is the system's scheme.
#include <windows.h>

#include <cstdio>

#include "afx/afx_system_scheme.h"
#include "app/zandro_app.h"

namespace {

struct SwitchedScheme {
  bool on = false;
  COLORREF highlight = 0, highlightText = 0, face = 0, text = 0;
};

SwitchedScheme ReadSwitch() {
  SwitchedScheme scheme;
  char path[MAX_PATH] = "";
  const DWORD length = GetEnvironmentVariableA("OSVANE_TEST_SCHEME", path, sizeof path);
  if (length == 0 || length >= sizeof path) {
    return scheme;
  }
  if (std::FILE* in = std::fopen(path, "rb")) {
    unsigned long colours[4] = {};
    scheme.on = std::fscanf(in, "on %lx %lx %lx %lx", &colours[0], &colours[1], &colours[2],
                            &colours[3]) == 4;
    std::fclose(in);
    scheme.highlight = colours[0];
    scheme.highlightText = colours[1];
    scheme.face = colours[2];
    scheme.text = colours[3];
  }
  return scheme;
}

class SwitchableScheme : public CSystemScheme {
 public:
  bool HighContrast() const override { return ReadSwitch().on; }
  COLORREF Colour(int index) const override {
    const SwitchedScheme scheme = ReadSwitch();
    if (scheme.on) {
      switch (index) {
        case COLOR_HIGHLIGHT:
          return scheme.highlight;
        case COLOR_HIGHLIGHTTEXT:
          return scheme.highlightText;
        case COLOR_BTNFACE:
          return scheme.face;
        case COLOR_BTNTEXT:
          return scheme.text;
        default:
          break;
      }
    }
    return CSystemScheme::Colour(index);
  }
};

SwitchableScheme switchable;

// In place before the window is made: its bar reads the scheme as it is constructed.
const bool schemeSet = (AfxSetSystemScheme(&switchable), true);

}  // namespace

CZandroApp theApp;
