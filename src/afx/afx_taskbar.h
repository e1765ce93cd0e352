// The window's taskbar button as a progress display, where the taskbar offers one (Windows 7
// and later). Everything here is best effort: a taskbar that cannot show progress shows none.
#ifndef OSVANE_AFX_AFX_TASKBAR_H
#define OSVANE_AFX_AFX_TASKBAR_H

#include <windows.h>

struct ITaskbarList3;

// What a window shows on its taskbar button. A test puts a recorder in its place.
class TaskbarProgress {
 public:
  virtual ~TaskbarProgress() = default;
  // The window whose button shows the progress: at its initialisation, and again whenever
  // the taskbar has made the button anew (its registered "TaskbarButtonCreated" message).
  virtual void Attach(HWND window) = 0;
  // The window is closing: the button shows nothing any more, and everything is let go.
  virtual void Detach() = 0;
  // A normal (green) bar at `completed` of `total`.
  virtual void ShowProgress(ULONGLONG completed, ULONGLONG total) = 0;
  // The bar in the error state, at its last value.
  virtual void ShowError() = 0;
  // No bar at all.
  virtual void Clear() = 0;
};

// The message by which the taskbar says it has made a window's button (also after Explorer
// has restarted). Registered once per process.
UINT TaskbarButtonCreatedMessage();

// The real button, through the shell's taskbar list. Every failure (no COM, no taskbar list,
// an older Windows without the interface, a stub that refuses) leaves it doing nothing.
// Final: its destructor lets go of the button through its own Detach and Clear.
class CTaskbarButton final : public TaskbarProgress {
 public:
  CTaskbarButton() = default;
  ~CTaskbarButton() override;
  CTaskbarButton(const CTaskbarButton&) = delete;
  CTaskbarButton& operator=(const CTaskbarButton&) = delete;

  void Attach(HWND window) override;
  void Detach() override;
  void ShowProgress(ULONGLONG completed, ULONGLONG total) override;
  void ShowError() override;
  void Clear() override;

  // True while the taskbar list was obtained and took the window.
  bool Available() const { return taskbar != nullptr; }

 private:
  enum class State { None, Normal, Error };
  // Lets go of the taskbar list, when one was obtained.
  void ReleaseList();
  // Shows the state last asked for; after the button was made anew it starts out empty.
  void Apply();

  HWND window = nullptr;
  ITaskbarList3* taskbar = nullptr;
  bool comStarted = false;
  State state = State::None;
  ULONGLONG completed = 0;
  ULONGLONG total = 0;
};

#endif
