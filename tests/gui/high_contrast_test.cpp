// The bar in a high-contrast theme: the theme's colours once the window hears of it, the
// percentage readable over the fill and over the face alike, and the bar's own colours again
// when the theme goes off. The theme is switched through a test program (Wine lets no program
// turn high contrast on).
#include <windows.h>

#include <string>
#include <vector>

#include "gui_scenario.h"
#include "tools/window_driver/bar_pixels.h"
#include "tools/window_driver/gui_clock.h"
#include "tools/window_driver/osvane_window.h"
#include "tools/window_driver/screen_pixels.h"
#include "tools/window_driver/window_query.h"

namespace gui_test {
namespace {

// High Contrast #2: a blue fill with white text, a black face with green text. Four colours
// that differ, so that each pixel tells which part it belongs to.
constexpr Colour HC_FILL = 0xFF0000;
constexpr Colour HC_TEXT_OVER_FILL = 0xFFFFFF;
constexpr Colour HC_FACE = 0x000000;
constexpr Colour HC_TEXT_OVER_FACE = 0x00FF00;

// 64 KiB of image, the receiver stalling after half of it: the bar stays at 50 %, its
// percentage across the fill's end.
constexpr std::uint32_t HALF_IMAGE = 32 * 1024;

class HighContrast : public GuiScenario {
 protected:
  void SetUp() override {
    GuiScenario::SetUp();
    Installation switched;
    switched.program = "OsvaneSchemeSwitch.exe";
    Install(switched);
    schemeFile = InDirectory("scheme.txt");
    programEnvironment = {{"OSVANE_TEST_SCHEME", schemeFile}};
  }

  void SwitchScheme(const std::string& text, UINT message, WPARAM wParam) {
    ASSERT_TRUE(gui::WriteBinaryFile(schemeFile, text));
    ASSERT_TRUE(gui::SendWithTimeout(main, message, wParam, 0).has_value());
  }

  // Columns of a row above the text, and the text's own pixels, as the theme should paint them
  // with the fill ending at `limit`.
  std::string HighContrastMismatch(HWND bar, int limit) {
    const RECT client = gui::ClientRectOnScreen(bar);
    const int width = client.right - client.left;
    const std::vector<std::uint32_t> row =
        gui::CaptureScreen({client.left, client.top + 1, client.right, client.top + 2});
    for (int x = 0; x < width && x < static_cast<int>(row.size()); ++x) {
      const Colour expected = x < limit ? HC_FILL : HC_FACE;
      if (row[x] != expected) {
        return "column " + std::to_string(x) + " of " + std::to_string(width);
      }
    }
    // The text: white only over the fill, green only over the face, and both there. (Its
    // smoothed edges blend each text colour with its own part's.)
    const std::vector<std::uint32_t> whole = gui::CaptureScreen(client);
    int whiteOverFill = 0, greenOverFace = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
      const int x = static_cast<int>(i % static_cast<std::size_t>(width));
      if (whole[i] == HC_TEXT_OVER_FILL) {
        if (x >= limit) {
          return "fill's text colour over the face at " + std::to_string(x);
        }
        ++whiteOverFill;
      } else if (whole[i] == HC_TEXT_OVER_FACE) {
        if (x < limit) {
          return "face's text colour over the fill at " + std::to_string(x);
        }
        ++greenOverFace;
      }
    }
    if (whiteOverFill == 0 || greenOverFace == 0) {
      return "text pixels: " + std::to_string(whiteOverFill) + " over the fill, " +
             std::to_string(greenOverFace) + " over the face";
    }
    return "";
  }

  std::string NormalMismatch(HWND bar, int position) {
    const Colour face = GetSysColor(COLOR_BTNFACE);
    for (const gui::ColumnSample& sample : gui::SampleBarColumns(bar, position, face)) {
      if (sample.seen != sample.expected) {
        return "column " + std::to_string(sample.x);
      }
    }
    return gui::CountCentrePixels(bar, 0x008000) > 0 ? "" : "no green percentage";
  }

  std::string schemeFile;
};

TEST_F(HighContrast, TheBarTakesTheThemesColoursWhenItTurnsOnAndItsOwnWhenItGoesOff) {
  const std::string file = gui::MakeUpdateFile({'$', 1, 1, 0, 1024 + 2 * HALF_IMAGE});
  StartSimulator({"--stall-after", std::to_string(20 + HALF_IMAGE)});
  Launch();
  ASSERT_TRUE(AwaitStatusLine(true));
  StartUpdate(PutFile("half.osv", file));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(gui::WaitUntil([&] { return gui::ProgressPosition(main) == 50; }, 20000))
      << "the bar is at " << gui::ProgressPosition(main) << "\n"
      << Windows();
  HWND bar = ItemWindow(gui::ID_PROGRESS_BAR);
  const int width = gui::ClientRectOnScreen(bar).right - gui::ClientRectOnScreen(bar).left;
  const int limit = FillLimit(50, 100, width);

  std::string mismatch;
  EXPECT_TRUE(gui::WaitUntil([&] { return (mismatch = NormalMismatch(bar, 50)).empty(); }, 5000))
      << "the normal bar: " << mismatch;
  SaveShot("normal");

  SwitchScheme("on FF0000 FFFFFF 000000 00FF00", WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST);
  EXPECT_TRUE(
      gui::WaitUntil([&] { return (mismatch = HighContrastMismatch(bar, limit)).empty(); }, 5000))
      << "in high contrast: " << mismatch;
  SaveShot("high-contrast");

  SwitchScheme("off", WM_SYSCOLORCHANGE, 0);
  EXPECT_TRUE(gui::WaitUntil([&] { return (mismatch = NormalMismatch(bar, 50)).empty(); }, 5000))
      << "back to normal: " << mismatch;
}

}  // namespace
}  // namespace gui_test
