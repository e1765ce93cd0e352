// One window per session: the first process claims a named object and announces its main
// window there; a later one finds that window through it, brings it to the front and ends.
#ifndef OSVANE_AFX_AFX_SINGLE_INSTANCE_H
#define OSVANE_AFX_AFX_SINGLE_INSTANCE_H

#include <windows.h>

class CSingleInstance {
 public:
  // `name` names the shared object, "Local\\..." for the user's session.
  explicit CSingleInstance(const wchar_t* name) : name(name) {}
  ~CSingleInstance();
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // True when this process is the one to show the window: none other holds the object, or
  // the one that did has ended before it showed a window. False when another process runs
  // it: its window has been brought to the front (or never came within `waitMs`).
  bool ClaimOrActivateOther(DWORD waitMs);
  // The main window of the process that claimed the object, for the next one to find.
  void Announce(HWND window);

 private:
  struct Shared;
  // Opens the shared object: true when this process made it, and so holds the claim (or
  // when there is no object to be had).
  bool Claim();
  // Waits for the other's window and brings it forward; false when the other has gone
  // without one, and this process has taken its place.
  bool ActivateOther(DWORD waitMs);

  const wchar_t* const name;
  HANDLE mapping = nullptr;
  Shared* shared = nullptr;
};

#endif
