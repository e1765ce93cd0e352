#include "controls/gradient_progress_ctrl.h"

#include <oleacc.h>

#include <string>

#include "afx/afx_accessible.h"
#include "afx/afx_gdi.h"
#include "afx/afx_system_scheme.h"
#include "controls/mem_dc.h"

namespace {

constexpr UINT CENTRED_TEXT = DT_SINGLELINE | DT_VCENTER | DT_CENTER;

}  // namespace

CGradientProgressCtrl::CGradientProgressCtrl()
    : backgroundColor(AfxGetSystemScheme().Colour(COLOR_BTNFACE)) {
  ReadScheme();
}

void CGradientProgressCtrl::ReadScheme() {
  const CSystemScheme& scheme = AfxGetSystemScheme();
  if (!scheme.HighContrast()) {
    highContrast.reset();
    return;
  }
  highContrast =
      HighContrastBarColours({scheme.Colour(COLOR_HIGHLIGHT), scheme.Colour(COLOR_HIGHLIGHTTEXT),
                              scheme.Colour(COLOR_BTNFACE), scheme.Colour(COLOR_BTNTEXT)});
}

void CGradientProgressCtrl::RereadScheme() {
  ReadScheme();
  if (hwnd != nullptr) {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void CGradientProgressCtrl::SetRange(int lower, int upper) {
  lowerBound = lower;
  upperBound = upper;
  position.store(lower, std::memory_order_relaxed);
  // The platform control keeps its own position through a new range, clamped into it.
  platformHoldsPosition = false;
  CProgressCtrl::SetRange(lower, upper);
}

void CGradientProgressCtrl::SetPos(int pos) {
  // A transfer moves the bar after every chunk, but only about a hundred times changes its
  // position: a position it holds already is left alone, with no call into the platform
  // control, which would cost the window thread more than the rest of the chunk's message.
  if (platformHoldsPosition && pos == position.load(std::memory_order_relaxed)) {
    return;
  }
  // Stored before the control is told, so the repaint that follows sees the new value.
  position.store(pos, std::memory_order_relaxed);
  CProgressCtrl::SetPos(pos);
  platformHoldsPosition = true;
}

BarState CGradientProgressCtrl::State() const {
  BarState state;
  state.lowerBound = lowerBound;
  state.upperBound = upperBound;
  state.position = position.load(std::memory_order_relaxed);
  state.startColor = startColor;
  state.endColor = endColor;
  state.backgroundColor = backgroundColor;
  state.textColor = textColor;
  state.showPercent = showPercent;
  return state;
}

BOOL CGradientProgressCtrl::OnEraseBkgnd(HDC) {
  return TRUE;  // the paint covers every pixel itself
}

bool CGradientProgressCtrl::OnPaint() {
  CPaintDC dc(*this);
  RECT client;
  GetClientRect(&client);
  const BarPicture picture =
      highContrast ? PlanHighContrastBar(State(), client.right, client.bottom, *highContrast)
                   : PlanBar(State(), client.right, client.bottom,
                             AfxGetSystemScheme().Colour(COLOR_BTNFACE));
  if (picture.flat) {
    CBrush brush;
    brush.CreateSolidBrush(picture.flatColour);
    dc.FillRect(client, brush);
    return true;
  }
  DrawGradient(dc, picture);
  if (picture.blank) {
    dc.SetTextColor(picture.blankColour);
    dc.SetBkColor(picture.blankColour);
    dc.SetBkMode(OPAQUE);
    // Blanks the centre of a bar at its lower bound, background on background.
    const std::string blanking(BLANK_TEXT_LENGTH, ' ');
    dc.DrawText(blanking.c_str(), client, CENTRED_TEXT);
  }
  if (picture.percent) {
    dc.SetBkMode(TRANSPARENT);
    for (const BarTextPart& part : picture.percentParts) {
      DrawPercentPart(dc, picture.percentText, part, client);
    }
  }
  return true;
}

void CGradientProgressCtrl::DrawPercentPart(CDC& dc, const std::string& text,
                                            const BarTextPart& part, RECT client) {
  dc.SetTextColor(part.colour);
  const RECT clip{part.clip.left, part.clip.top, part.clip.right, part.clip.bottom};
  if (clip.left <= 0 && clip.top <= 0 && clip.right >= client.right &&
      clip.bottom >= client.bottom) {
    dc.DrawText(text.c_str(), client, CENTRED_TEXT);  // the whole text in one colour
    return;
  }
  // The text is laid out over the whole bar; only its columns inside the part show.
  const int saved = dc.SaveDC();
  dc.IntersectClipRect(clip);
  dc.DrawText(text.c_str(), client, CENTRED_TEXT);
  dc.RestoreDC(saved);
}

void CGradientProgressCtrl::DrawGradient(CDC& target, const BarPicture& picture) {
  CBrush brush;
  CMemDC buffer(target);
  for (const BarFill& fill : picture.fills) {
    const RECT rect{fill.rect.left, fill.rect.top, fill.rect.right, fill.rect.bottom};
    brush.CreateSolidBrush(fill.colour);
    buffer.FillRect(rect, brush);
    brush.DeleteObject();
  }
}

LRESULT CGradientProgressCtrl::OnGetObject(WPARAM flags, LPARAM objectId) {
  const BarState state = State();
  const std::string percent =
      PositionShown(state) ? PercentText(state.position, state.upperBound) : std::string();
  return AfxAccessibleClient(hwnd, flags, objectId, ROLE_SYSTEM_PROGRESSBAR,
                             std::wstring(percent.begin(), percent.end()));
}

const MessageMap* CGradientProgressCtrl::GetMessageMap() const {
  static const MessageMapEntry entries[] = {
      AFX_ON_MESSAGE(CGradientProgressCtrl, WM_GETOBJECT, OnGetObject),
      AFX_ON_ERASEBKGND(CGradientProgressCtrl, OnEraseBkgnd),
      AFX_ON_PAINT(CGradientProgressCtrl, OnPaint),
  };
  static const MessageMap map{CProgressCtrl::GetMessageMap(), entries,
                              sizeof entries / sizeof entries[0]};
  return &map;
}
