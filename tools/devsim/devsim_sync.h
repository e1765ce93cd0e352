// The few threading pieces the simulator needs, on pthreads or Win32 (the MinGW toolchain
// has no std::thread or std::mutex).
#ifndef OSVANE_TOOLS_DEVSIM_DEVSIM_SYNC_H
#define OSVANE_TOOLS_DEVSIM_DEVSIM_SYNC_H

#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace devsim {

class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;
  void Lock();
  void Unlock();

 private:
  friend class Condition;
#if defined(_WIN32)
  CRITICAL_SECTION section;
#else
  pthread_mutex_t mutex;
#endif
};

class Locked {
 public:
  explicit Locked(Mutex& mutex) : mutex(mutex) { mutex.Lock(); }
  ~Locked() { mutex.Unlock(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  Mutex& mutex;
};

class Condition {
 public:
  Condition();
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;
  void Wait(Mutex& mutex);
  // Waits at most `micros`; spurious and early wake-ups happen, so callers re-check.
  void WaitFor(Mutex& mutex, std::uint64_t micros);
  void NotifyAll();

 private:
#if defined(_WIN32)
  CONDITION_VARIABLE condition;
#else
  pthread_cond_t condition;
#endif
};

// Starts a detached thread; false when it could not be started.
bool StartThread(void (*body)(void*), void* argument);

// A monotonic clock in microseconds.
std::uint64_t NowMicros();

}  // namespace devsim

#endif
