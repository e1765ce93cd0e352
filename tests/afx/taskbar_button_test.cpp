// The real taskbar button wherever the tests run: with a taskbar list, without one (Wine may
// have none, or stubs), before, between and after its windows. Nothing it is asked may fail
// or hold on to anything.
#include <windows.h>

#include <gtest/gtest.h>
#include <objbase.h>

#include <cstdio>

#include "afx/afx_taskbar.h"

namespace {

HWND MessageWindow() {
  return CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(TaskbarButton, EveryCallIsHarmlessWithOrWithoutATaskbar) {
  HWND window = MessageWindow();
  ASSERT_NE(window, nullptr);
  {
    CTaskbarButton button;
    // Before any window: nothing to show it on.
    button.ShowProgress(10, 100);
    button.ShowError();
    button.Clear();
    EXPECT_FALSE(button.Available());

    button.Attach(window);
    std::printf("taskbar list here: %s\n", button.Available() ? "available" : "none");
    button.ShowProgress(0, 100);
    button.ShowProgress(100, 100);
    button.ShowError();
    // Made anew, as after "TaskbarButtonCreated": the last state goes to the new button.
    button.Attach(window);
    button.Clear();
    button.Detach();
    EXPECT_FALSE(button.Available());
    button.ShowProgress(5, 100);  // after the close: nothing
    button.Detach();
    button.Attach(nullptr);
    EXPECT_FALSE(button.Available());
  }
  // The thread's apartment was let go as often as it was taken: it can be had afresh.
  const HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  EXPECT_EQ(again, S_OK) << std::hex << again;
  if (SUCCEEDED(again)) {
    CoUninitialize();
  }
  DestroyWindow(window);
}

TEST(TaskbarButton, TheCreatedMessageIsRegisteredOnce) {
  const UINT message = TaskbarButtonCreatedMessage();
  EXPECT_GE(message, 0xC000u);
  EXPECT_EQ(TaskbarButtonCreatedMessage(), message);
  EXPECT_EQ(RegisterWindowMessageW(L"TaskbarButtonCreated"), message);
}

}  // namespace
