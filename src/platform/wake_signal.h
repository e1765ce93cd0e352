// A flag that one thread raises to wake another that sleeps on it, with or without a time
// limit: a thread that only has work when told, or at a time it knows, sleeps until then and
// is never polled awake.
#ifndef OSVANE_PLATFORM_WAKE_SIGNAL_H
#define OSVANE_PLATFORM_WAKE_SIGNAL_H

#include <cstdint>

class WakeSignal {
 public:
  static constexpr std::uint32_t FOREVER = 0xFFFFFFFFu;

  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  // From any thread: wakes the thread waiting, or lets the next wait return at once.
  void Raise();
  // Sleeps until the flag is raised or `milliseconds` have passed (FOREVER: no limit), then
  // lowers it: true when it was raised. One thread waits at a time. Where the system gave no
  // means to wait on, it sleeps a short step instead, so a caller that checks its state after
  // every wait still sees everything, late.
  bool Wait(std::uint32_t milliseconds);

 private:
  void* native = nullptr;
};

#endif
