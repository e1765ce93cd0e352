// A window that goes ends the dialogs and boxes it owns, directly or through one another, and
// leaves every other window of its thread alone. (Run with the scenarios, on their display.)
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "afx/afx_dialog.h"

namespace {

// A dialog template with no controls, in the layout the dialog manager reads.
struct EmptyTemplate {
  DLGTEMPLATE header;
  WORD menu = 0;
  WORD windowClass = 0;
  WORD title = 0;
};

INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) {
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

HWND OpenDialog(HWND owner) {
  alignas(DWORD) EmptyTemplate dialog{};
  dialog.header.style = WS_POPUP | WS_CAPTION | WS_VISIBLE;
  dialog.header.cx = 80;
  dialog.header.cy = 40;
  return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &dialog.header, owner, PlainDialog,
                                    0);
}

HWND OpenPopup(HWND owner) {
  return CreateWindowA("STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, owner, nullptr,
                       GetModuleHandleA(nullptr), nullptr);
}

TEST(EndOwnedDialogs, EndsTheDialogsTheWindowOwnsAtAnyDepthAndNoOther) {
  HWND owner = OpenPopup(nullptr);
  HWND stranger = OpenPopup(nullptr);
  ASSERT_NE(owner, nullptr);
  ASSERT_NE(stranger, nullptr);
  HWND owned = OpenDialog(owner);
  HWND ownedByOwned = OpenDialog(owned);
  HWND strangers = OpenDialog(stranger);
  HWND ownedPopup = OpenPopup(owner);  // no dialog: not the window's box
  ASSERT_TRUE(owned && ownedByOwned && strangers && ownedPopup);

  EndOwnedDialogs(owner, IDCANCEL);

  // A modeless dialog that is ended is hidden; its window stays until it is destroyed.
  EXPECT_FALSE(IsWindowVisible(owned));
  EXPECT_FALSE(IsWindowVisible(ownedByOwned));
  EXPECT_TRUE(IsWindowVisible(strangers));
  EXPECT_TRUE(IsWindowVisible(ownedPopup));
  EXPECT_TRUE(IsWindowVisible(owner));
  EXPECT_TRUE(IsWindowVisible(stranger));
  EndOwnedDialogs(nullptr, IDCANCEL);  // no window: nothing
  EXPECT_TRUE(IsWindowVisible(strangers));

  for (HWND window : {ownedPopup, strangers, ownedByOwned, owned, stranger, owner}) {
    DestroyWindow(window);
  }
}

// Modal boxes, one over the other, each in its own loop: ended from a handler that runs in the
// innermost loop, both calls return, the inner one first.
struct NestedBoxes {
  HWND owner = nullptr;
  int ticks = 0;
  std::vector<int> returned;
};
NestedBoxes nested;

// Repeats while the boxes are open: the first tick opens the inner box over the outer one,
// the second ends both. Later ticks press OK, so that a fault ends in a failure, not a hang.
void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  ++nested.ticks;
  if (nested.ticks == 1) {
    HWND outer = GetLastActivePopup(nested.owner);
    nested.returned.push_back(MessageBoxA(outer, "inner", "nested", MB_OK));
  } else if (nested.ticks == 2) {
    EndOwnedDialogs(nested.owner, IDCANCEL);
  } else {
    HWND top = GetLastActivePopup(nested.owner);
    if (top != nested.owner) {
      PostMessageA(top, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
  }
}

TEST(EndOwnedDialogs, EndsNestedModalBoxesFromTheInnermostLoop) {
  nested = NestedBoxes{};
  nested.owner = OpenPopup(nullptr);
  ASSERT_NE(nested.owner, nullptr);
  const UINT_PTR timer = SetTimer(nullptr, 0, 50, Tick);
  ASSERT_NE(timer, 0u);
  nested.returned.push_back(MessageBoxA(nested.owner, "outer", "nested", MB_OK));
  KillTimer(nullptr, timer);

  EXPECT_EQ(nested.returned, (std::vector<int>{IDCANCEL, IDCANCEL})) << nested.ticks << " ticks";
  EXPECT_EQ(nested.ticks, 2) << "a box outlived the end";
  DestroyWindow(nested.owner);
}

}  // namespace
