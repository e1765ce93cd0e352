// The progress bar: a gradient of solid bands revealed up to the position, with a centred
// percentage. It keeps its own range and position and paints only from them; the platform
// control underneath is told of both, so that it asks for a repaint, but is never shown.
#ifndef OSVANE_CONTROLS_GRADIENT_PROGRESS_CTRL_H
#define OSVANE_CONTROLS_GRADIENT_PROGRESS_CTRL_H

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "afx/afx_progress.h"
#include "geometry/gradient_geometry.h"
#include "geometry/high_contrast_bar.h"

class CGradientProgressCtrl : public CProgressCtrl {
 public:
  CGradientProgressCtrl();
  ~CGradientProgressCtrl() override = default;

  void SetRange(int lower, int upper);
  void SetPos(int pos);
  void ShowPercent(bool show) { showPercent = show; }
  void SetStartColor(Colour colour) { startColor = colour; }
  void SetEndColor(Colour colour) { endColor = colour; }
  void SetTextColor(Colour colour) { textColor = colour; }
  // Takes the system's scheme afresh (a high-contrast theme turned on or off, or its colours
  // changed) and repaints. In a high-contrast theme the bar paints in the theme's colours; in
  // any other it paints in its own.
  void RereadScheme();

  // Message handlers.
  BOOL OnEraseBkgnd(HDC dc);
  bool OnPaint();
  // A screen reader's question: the bar's role and its percentage, as the bar shows them.
  LRESULT OnGetObject(WPARAM flags, LPARAM objectId);

 protected:
  const MessageMap* GetMessageMap() const override;

 private:
  BarState State() const;
  void DrawGradient(CDC& target, const BarPicture& picture);
  void ReadScheme();
  static void DrawPercentPart(CDC& dc, const std::string& text, const BarTextPart& part,
                              RECT client);

  std::int32_t lowerBound = 0;
  std::int32_t upperBound = 100;
  // Set and painted on the window thread only (the transfer's progress reaches the bar as a
  // window message), and still one atomic 32-bit value, as the bar has always kept it.
  std::atomic<std::int32_t> position{0};
  // Whether the platform control was last told `position`: until then a position equal to
  // ours may still differ from the one it holds.
  bool platformHoldsPosition = false;
  Colour startColor = 0x800000;
  Colour endColor = 0xFF0000;
  // The button face as it was when the bar was made: the unrevealed part and the blanking.
  // A bar outside its range is painted in the face as it is at that paint (two colours where
  // one might seem to do: the system's colours may change while the window is open).
  Colour backgroundColor;
  Colour textColor = 0xFFFFFF;
  bool showPercent = false;
  // The theme's colours while a high-contrast theme is on, as last read.
  std::optional<BarColours> highContrast;
};

#endif
