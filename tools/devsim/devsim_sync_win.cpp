#include "devsim_sync.h"

namespace devsim {

Mutex::Mutex() {
  InitializeCriticalSection(&section);
}
Mutex::~Mutex() {
  DeleteCriticalSection(&section);
}
void Mutex::Lock() {
  EnterCriticalSection(&section);
}
void Mutex::Unlock() {
  LeaveCriticalSection(&section);
}

Condition::Condition() {
  InitializeConditionVariable(&condition);
}
Condition::~Condition() {}
void Condition::Wait(Mutex& mutex) {
  SleepConditionVariableCS(&condition, &mutex.section, INFINITE);
}

void Condition::WaitFor(Mutex& mutex, std::uint64_t micros) {
  // Round up: a wait of zero milliseconds would spin.
  DWORD millis = static_cast<DWORD>((micros + 999) / 1000);
  SleepConditionVariableCS(&condition, &mutex.section, millis == 0 ? 1 : millis);
}

void Condition::NotifyAll() {
  WakeAllConditionVariable(&condition);
}

namespace {

struct ThreadStart {
  void (*body)(void*);
  void* argument;
};

DWORD WINAPI RunThread(void* raw) {
  ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  start.body(start.argument);
  return 0;
}

}  // namespace

bool StartThread(void (*body)(void*), void* argument) {
  ThreadStart* start = new ThreadStart{body, argument};
  HANDLE thread = CreateThread(nullptr, 0, RunThread, start, 0, nullptr);
  if (thread == nullptr) {
    delete start;
    return false;
  }
  CloseHandle(thread);
  return true;
}

std::uint64_t NowMicros() {
  LARGE_INTEGER frequency;
  LARGE_INTEGER now;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart / frequency.QuadPart * 1000000 +
                                    now.QuadPart % frequency.QuadPart * 1000000 /
                                        frequency.QuadPart);
}

}  // namespace devsim
