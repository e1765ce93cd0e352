#include "afx/afx_taskbar.h"

#include <objbase.h>
#include <shobjidl.h>

UINT TaskbarButtonCreatedMessage() {
  static const UINT message = RegisterWindowMessageW(L"TaskbarButtonCreated");
  return message;
}

CTaskbarButton::~CTaskbarButton() {
  Detach();
}

void CTaskbarButton::Attach(HWND target) {
  ReleaseList();
  window = target;
  if (window == nullptr) {
    return;
  }
  if (!comStarted) {
    // The window thread is a single-threaded apartment, as the file dialog wants it too; a
    // thread that is one already counts once more and is let go as often.
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    comStarted = SUCCEEDED(started);
  }
  void* list = nullptr;
  if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                              &list)) ||
      list == nullptr) {
    return;  // no taskbar list, or one without progress (before Windows 7)
  }
  taskbar = static_cast<ITaskbarList3*>(list);
  if (FAILED(taskbar->HrInit())) {
    ReleaseList();
    return;
  }
  Apply();
}

void CTaskbarButton::ReleaseList() {
  if (taskbar != nullptr) {
    taskbar->Release();
    taskbar = nullptr;
  }
}

void CTaskbarButton::Detach() {
  Clear();
  ReleaseList();
  window = nullptr;
  if (comStarted) {
    CoUninitialize();
    comStarted = false;
  }
}

void CTaskbarButton::ShowProgress(ULONGLONG done, ULONGLONG of) {
  state = State::Normal;
  completed = done;
  total = of;
  Apply();
}

void CTaskbarButton::ShowError() {
  state = State::Error;
  Apply();
}

void CTaskbarButton::Clear() {
  state = State::None;
  Apply();
}

void CTaskbarButton::Apply() {
  if (taskbar == nullptr || window == nullptr) {
    return;
  }
  // Results are not looked at: a button that cannot show it simply shows nothing.
  switch (state) {
    case State::None:
      taskbar->SetProgressState(window, TBPF_NOPROGRESS);
      break;
    case State::Normal:
      taskbar->SetProgressState(window, TBPF_NORMAL);
      taskbar->SetProgressValue(window, completed, total);
      break;
    case State::Error:
      // The value goes with it: the button may be new since the bar was last set.
      if (total > 0) {
        taskbar->SetProgressValue(window, completed, total);
      }
      taskbar->SetProgressState(window, TBPF_ERROR);
      break;
  }
}
