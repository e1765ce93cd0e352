// Keeps the computer from going to sleep while an update transfers.
//
// Windows: SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED), which holds for the
// calling thread: begin and end it on the same thread. Linux: a "sleep" inhibitor ("block")
// from the login manager over the system D-Bus, held as the descriptor it hands out.
#ifndef OSVANE_PLATFORM_STAY_AWAKE_H
#define OSVANE_PLATFORM_STAY_AWAKE_H

#include <cstdint>
#include <string>

class StayAwake {
 public:
  StayAwake() = default;
  ~StayAwake() { End(); }
  StayAwake(const StayAwake&) = delete;
  StayAwake& operator=(const StayAwake&) = delete;

  // Asks for it; false, with Problem(), when the system did not grant it.
  bool Begin(const char* why);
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
