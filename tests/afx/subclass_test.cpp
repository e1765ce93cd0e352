// Subclassing on real windows: message-only windows, which need no display. Each window's
// own procedure, our object and a subclass put on after ours write what they see into one log,
// so the order in which a message passes along the chain shows.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "afx/afx_message_map.h"
#include "afx/afx_wnd.h"

namespace {

constexpr UINT OURS = WM_APP + 1;   // in our message table
constexpr UINT OTHER = WM_APP + 2;  // in no table
constexpr LRESULT OUR_ANSWER = 11;

std::vector<std::string> seen;

std::string Name(UINT message) {
  switch (message) {
    case OURS:
      return "ours";
    case OTHER:
      return "other";
    case WM_NCDESTROY:
      return "ncdestroy";
    default:
      return "";
  }
}

void Note(const char* who, UINT message) {
  if (!Name(message).empty()) {
    seen.push_back(std::string(who) + " " + Name(message));
  }
}

LRESULT CALLBACK OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Note("own", message);
  return DefWindowProcA(window, message, wParam, lParam);
}

class Recorder : public CWnd {
 public:
  LRESULT OnOurs(WPARAM, LPARAM) {
    Note("object", OURS);
    return OUR_ANSWER;
  }

 protected:
  const MessageMap* GetMessageMap() const override {
    static const MessageMapEntry entries[] = {AFX_ON_MESSAGE(Recorder, OURS, OnOurs)};
    static const MessageMap map{CWnd::GetMessageMap(), entries, 1};
    return &map;
  }
};

// Someone else's subclass, put on after ours: through the common controls, or by swapping the
// window procedure by hand.
enum class Later { CommonControls, SwappedProcedure };

LRESULT CALLBACK LaterSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                   UINT_PTR, DWORD_PTR) {
  Note("later", message);
  return DefSubclassProc(window, message, wParam, lParam);
}

WNDPROC swappedOut = nullptr;

LRESULT CALLBACK LaterSwappedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Note("later", message);
  return CallWindowProcA(swappedOut, window, message, wParam, lParam);
}

void SubclassLater(HWND window, Later how) {
  if (how == Later::CommonControls) {
    ASSERT_TRUE(SetWindowSubclass(window, &LaterSubclassProc, 1, 0));
  } else {
    swappedOut = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LaterSwappedProc)));
    ASSERT_NE(swappedOut, nullptr);
  }
}

const char* NameOf(Later how) {
  return how == Later::CommonControls ? "later through the common controls"
                                      : "later by swapping the procedure";
}

class Subclassing : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &OwnProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = CLASS_NAME;
    RegisterClassA(&windowClass);  // fails harmlessly when a test before registered it
    seen.clear();
  }

  HWND NewWindow() {
    HWND window = CreateWindowExA(0, CLASS_NAME, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    EXPECT_NE(window, nullptr);
    return window;
  }

  // What passing `message` through the window leaves in the log.
  std::vector<std::string> Pass(HWND window, UINT message, LRESULT* answer = nullptr) {
    seen.clear();
    const LRESULT result = SendMessageA(window, message, 0, 0);
    if (answer != nullptr) {
      *answer = result;
    }
    return seen;
  }

  static constexpr const char* CLASS_NAME = "OsvaneSubclassTestWindow";
};

using Log = std::vector<std::string>;

TEST_F(Subclassing, OurTableComesFirstAndTheWindowGetsTheRest) {
  HWND window = NewWindow();
  Recorder object;
  ASSERT_TRUE(object.SubclassWindow(window));
  EXPECT_EQ(object.GetSafeHwnd(), window);
  LRESULT answer = 0;
  EXPECT_EQ(Pass(window, OURS, &answer), (Log{"object ours"}));
  EXPECT_EQ(answer, OUR_ANSWER);
  EXPECT_EQ(Pass(window, OTHER), (Log{"own other"}));
  // One object takes one window.
  HWND second = NewWindow();
  EXPECT_FALSE(object.SubclassWindow(second));
  EXPECT_EQ(Pass(second, OURS), (Log{"own ours"}));
  DestroyWindow(second);
  DestroyWindow(window);
}

TEST_F(Subclassing, ASubclassPutOnAfterOursKeepsItsPlaceWhenOursGoes) {
  HWND window = NewWindow();
  auto object = std::make_unique<Recorder>();
  ASSERT_TRUE(object->SubclassWindow(window));
  SubclassLater(window, Later::CommonControls);
  EXPECT_EQ(Pass(window, OURS), (Log{"later ours", "object ours"}));

  object.reset();  // our subclass goes with its object
  EXPECT_EQ(Pass(window, OURS), (Log{"later ours", "own ours"}));
  EXPECT_EQ(Pass(window, OTHER), (Log{"later other", "own other"}));
  seen.clear();
  DestroyWindow(window);
  EXPECT_EQ(seen, (Log{"later ncdestroy", "own ncdestroy"}));
}

TEST_F(Subclassing, ADestroyedWindowPassesItsLastMessageAlongAndLetsOurObjectGo) {
  for (Later how : {Later::CommonControls, Later::SwappedProcedure}) {
    SCOPED_TRACE(NameOf(how));
    HWND window = NewWindow();
    Recorder object;
    ASSERT_TRUE(object.SubclassWindow(window));
    SubclassLater(window, how);
    EXPECT_EQ(Pass(window, OURS), (Log{"later ours", "object ours"}));
    EXPECT_EQ(Pass(window, OTHER), (Log{"later other", "own other"}));
    seen.clear();
    DestroyWindow(window);
    EXPECT_EQ(seen, (Log{"later ncdestroy", "own ncdestroy"}));
    EXPECT_EQ(object.GetSafeHwnd(), nullptr);

    // Free again: the object takes a new window, and our messages reach it there.
    HWND next = NewWindow();
    ASSERT_TRUE(object.SubclassWindow(next));
    EXPECT_EQ(Pass(next, OURS), (Log{"object ours"}));
    DestroyWindow(next);
    EXPECT_EQ(object.GetSafeHwnd(), nullptr);
  }
}

}  // namespace
