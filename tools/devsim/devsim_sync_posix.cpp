#include <time.h>

#include "devsim_sync.h"

namespace devsim {

Mutex::Mutex() {
  pthread_mutex_init(&mutex, nullptr);
}
Mutex::~Mutex() {
  pthread_mutex_destroy(&mutex);
}
void Mutex::Lock() {
  pthread_mutex_lock(&mutex);
}
void Mutex::Unlock() {
  pthread_mutex_unlock(&mutex);
}

Condition::Condition() {
  pthread_condattr_t attributes;
  pthread_condattr_init(&attributes);
  pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  pthread_cond_init(&condition, &attributes);
  pthread_condattr_destroy(&attributes);
}
Condition::~Condition() {
  pthread_cond_destroy(&condition);
}
void Condition::Wait(Mutex& mutex) {
  pthread_cond_wait(&condition, &mutex.mutex);
}

void Condition::WaitFor(Mutex& mutex, std::uint64_t micros) {
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  std::uint64_t nanos = static_cast<std::uint64_t>(deadline.tv_nsec) + (micros % 1000000) * 1000;
  deadline.tv_sec += static_cast<time_t>(micros / 1000000 + nanos / 1000000000);
  deadline.tv_nsec = static_cast<long>(nanos % 1000000000);
  pthread_cond_timedwait(&condition, &mutex.mutex, &deadline);
}

void Condition::NotifyAll() {
  pthread_cond_broadcast(&condition);
}

namespace {

struct ThreadStart {
  void (*body)(void*);
  void* argument;
};

void* RunThread(void* raw) {
  ThreadStart start = *static_cast<ThreadStart*>(raw);
  delete static_cast<ThreadStart*>(raw);
  start.body(start.argument);
  return nullptr;
}

}  // namespace

bool StartThread(void (*body)(void*), void* argument) {
  ThreadStart* start = new ThreadStart{body, argument};
  pthread_t thread;
  if (pthread_create(&thread, nullptr, RunThread, start) != 0) {
    delete start;
    return false;
  }
  pthread_detach(thread);
  return true;
}

std::uint64_t NowMicros() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1000000 +
         static_cast<std::uint64_t>(now.tv_nsec) / 1000;
}

}  // namespace devsim
