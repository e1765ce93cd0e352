// GoogleTest's Notification over a Win32 event, for the Win32 thread model, which has no
// std::mutex or std::condition_variable. Force-included into the Windows test build only.
#ifndef OSVANE_TESTS_SUPPORT_WIN32_GTEST_NOTIFICATION_H
#define OSVANE_TESTS_SUPPORT_WIN32_GTEST_NOTIFICATION_H

#include <windows.h>

namespace testing {
namespace internal {

class Notification {
 public:
  Notification() : event(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;

  void Notify() { SetEvent(event); }
  void WaitForNotification() { WaitForSingleObject(event, INFINITE); }

 private:
  HANDLE event;
};

}  // namespace internal
}  // namespace testing

#endif
