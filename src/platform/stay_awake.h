// Keeps the computer from going to sleep while an update transfers, in two steps.
//
// Ask, on the update command's thread before the device pipe is opened, for what another
// program grants. Linux: a "sleep" inhibitor ("block") from the login manager over the system
// D-Bus, held as the descriptor it hands out; connecting and asking together take at most
// ASK_DEADLINE_MS, and a raised stop flag ends them at once, so that neither a wedged bus nor
// a stopped login manager holds an update (or Ctrl+C) up. Then HoldOnThisThread, on the thread
// that transfers, for what the system holds per thread. Windows: SetThreadExecutionState(
// ES_CONTINUOUS | ES_SYSTEM_REQUIRED); End it on that same thread.
#ifndef OSVANE_PLATFORM_STAY_AWAKE_H
#define OSVANE_PLATFORM_STAY_AWAKE_H

#include <atomic>
#include <cstdint>
#include <string>

class StayAwake {
 public:
  // The longest the login manager's answer may hold up an update, from the connection on.
  static constexpr std::uint32_t ASK_DEADLINE_MS = 250;

  StayAwake() = default;
  ~StayAwake() { End(); }
  StayAwake(const StayAwake&) = delete;
  StayAwake& operator=(const StayAwake&) = delete;

  // Asks another program for it where one grants it (true at once elsewhere). `stop` may be
  // null. False, with Problem(), when it was not granted in time, or the stop rose.
  bool Ask(const char* why, const std::atomic<bool>* stop);
  // Holds it for the calling thread where the system keeps it per thread (true at once
  // elsewhere); false, with Problem(), when the system did not grant it.
  bool HoldOnThisThread();
  // Lets the computer sleep again; harmless when nothing is held.
  void End();
  bool Held() const { return held; }
  const std::string& Problem() const { return problem; }

 private:
  bool held = false;
  int inhibitor = -1;  // Linux: the login manager's descriptor
  std::string problem;
};

#endif
