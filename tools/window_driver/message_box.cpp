#include "message_box.h"

#include <algorithm>
#include <cstdint>

#include "dialog_actions.h"
#include "gui_clock.h"
#include "osvane_window.h"
#include "screen_pixels.h"
#include "window_query.h"

namespace gui {

namespace {

HWND IconControl(HWND box) {
  for (HWND child : ChildWindows(box)) {
    if (ClassName(child) == "Static" && (Style(child) & SS_TYPEMASK) == SS_ICON) {
      return child;
    }
  }
  return nullptr;
}

std::vector<std::uint32_t> DrawnIcon(LPCSTR which, int width, int height,
                                     std::uint32_t background) {
  std::vector<std::uint32_t> pixels;
  HICON icon = LoadIconA(nullptr, which);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  HBRUSH fill = CreateSolidBrush(background);
  RECT all{0, 0, width, height};
  FillRect(memory, &all, fill);
  DeleteObject(fill);
  if (icon != nullptr) {
    DrawIconEx(memory, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      pixels.push_back(GetPixel(memory, x, y));
    }
  }
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return pixels;
}

}  // namespace

const char* IconName(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::None:
      return "none";
    case BoxIcon::Exclamation:
      return "exclamation";
    case BoxIcon::Hand:
      return "hand";
    case BoxIcon::Asterisk:
      return "asterisk";
    case BoxIcon::Question:
      return "question";
    case BoxIcon::Unknown:
      break;
  }
  return "unknown";
}

BoxIcon ShownIcon(HWND box) {
  HWND control = IconControl(box);
  if (control == nullptr || !Visible(control)) {
    return BoxIcon::None;
  }
  RECT area = ClientRectOnScreen(control);
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  std::vector<std::uint32_t> shown = CaptureScreen(area);
  if (width <= 0 || height <= 0 || shown.empty()) {
    return BoxIcon::None;
  }
  // The box's face just left of the icon is what the icon's transparent parts show.
  const std::uint32_t background = ScreenPixel(area.left - 1, area.top);
  if (std::all_of(shown.begin(), shown.end(), [&](std::uint32_t p) { return p == background; })) {
    return BoxIcon::None;
  }
  const struct {
    LPCSTR resource;
    BoxIcon icon;
  } CANDIDATES[] = {{IDI_EXCLAMATION, BoxIcon::Exclamation},
                    {IDI_HAND, BoxIcon::Hand},
                    {IDI_ASTERISK, BoxIcon::Asterisk},
                    {IDI_QUESTION, BoxIcon::Question}};
  BoxIcon best = BoxIcon::Unknown;
  std::size_t bestMatches = 0;
  for (const auto& candidate : CANDIDATES) {
    std::vector<std::uint32_t> drawn = DrawnIcon(candidate.resource, width, height, background);
    std::size_t matches = 0;
    for (std::size_t i = 0; i < shown.size() && i < drawn.size(); ++i) {
      matches += shown[i] == drawn[i] ? 1 : 0;
    }
    if (matches > bestMatches) {
      bestMatches = matches;
      best = candidate.icon;
    }
  }
  // Nearly every pixel must agree: a blank control matches every icon's transparent corners.
  return bestMatches * 10 >= shown.size() * 9 ? best : BoxIcon::Unknown;
}

bool AwaitBoxComplete(HWND box, unsigned timeoutMs) {
  const std::uint64_t deadline = NowMs() + timeoutMs;
  if (!AwaitDialogReady(box, timeoutMs)) {
    return false;
  }
  const std::uint64_t now = NowMs();
  const unsigned left = deadline > now ? static_cast<unsigned>(deadline - now) : 0;
  return WaitUntil(
      [&] {
        if (Item(box, ID_BOX_TEXT) == nullptr) {
          return false;
        }
        bool button = false;
        for (HWND child : ChildWindows(box)) {
          button = button || (ClassName(child) == "Button" && Visible(child));
        }
        if (!button) {
          return false;
        }
        // A visible icon control means an icon: until it is drawn, the screen shows the face
        // or what was there before.
        HWND icon = IconControl(box);
        if (icon == nullptr || !Visible(icon)) {
          return true;
        }
        const BoxIcon shown = ShownIcon(box);
        return shown != BoxIcon::None && shown != BoxIcon::Unknown;
      },
      left);
}

MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.window = box;
  view.complete = AwaitBoxComplete(box);
  view.caption = Text(box);
  view.text = ItemText(box, ID_BOX_TEXT);
  for (HWND child : ChildWindows(box)) {
    if (ClassName(child) == "Button" && Visible(child)) {
      view.buttons.push_back(ControlId(child));
    }
  }
  view.defaultButton = DefaultButton(box);
  view.icon = ShownIcon(box);
  return view;
}

}  // namespace gui
