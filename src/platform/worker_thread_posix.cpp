#include <pthread.h>
#include <time.h>

#include <cerrno>
#include <new>

#include "platform/worker_thread.h"

namespace {

struct Launch {
  WorkerEntry entry;
  void* parameter;
  pthread_t thread;
  // `ended` is set under `lock` when the entry returns, so that a timed wait can see it.
  pthread_mutex_t lock;
  pthread_cond_t endedSignal;
  bool ended;
};

void* Trampoline(void* raw) {
  auto* launch = static_cast<Launch*>(raw);
  launch->entry(launch->parameter);
  pthread_mutex_lock(&launch->lock);
  launch->ended = true;
  pthread_cond_broadcast(&launch->endedSignal);
  pthread_mutex_unlock(&launch->lock);
  return nullptr;
}

// The condition waits on the steady clock: a change of the wall clock must not stretch them.
// Returns 0, or the error code of the step that failed.
int InitLaunchSync(Launch* launch) {
  pthread_condattr_t attributes;
  int error = pthread_condattr_init(&attributes);
  if (error != 0) {
    return error;
  }
  error = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
  if (error == 0) {
    error = pthread_cond_init(&launch->endedSignal, &attributes);
  }
  pthread_condattr_destroy(&attributes);
  if (error != 0) {
    return error;
  }
  error = pthread_mutex_init(&launch->lock, nullptr);
  if (error != 0) {
    pthread_cond_destroy(&launch->endedSignal);
  }
  return error;
}

void DestroyLaunch(Launch* launch) {
  pthread_cond_destroy(&launch->endedSignal);
  pthread_mutex_destroy(&launch->lock);
  delete launch;
}

}  // namespace

bool WorkerThread::Start(WorkerEntry entry, void* parameter) {
  if (native != nullptr) {
    return false;
  }
  auto* launch = new (std::nothrow) Launch{entry, parameter, {}, {}, {}, false};
  if (launch == nullptr) {
    errno = ENOMEM;
    return false;
  }
  // The thread calls return their error code; errno carries it on to the caller.
  int error = InitLaunchSync(launch);
  if (error != 0) {
    delete launch;
    errno = error;
    return false;
  }
  error = pthread_create(&launch->thread, nullptr, Trampoline, launch);
  if (error != 0) {
    DestroyLaunch(launch);
    errno = error;
    return false;
  }
  native = launch;
  return true;
}

void WorkerThread::Join() {
  if (native == nullptr) {
    return;
  }
  auto* launch = static_cast<Launch*>(native);
  pthread_join(launch->thread, nullptr);
  DestroyLaunch(launch);
  native = nullptr;
}

bool WorkerThread::WaitForEnd(std::uint32_t milliseconds) {
  if (native == nullptr) {
    return true;
  }
  auto* launch = static_cast<Launch*>(native);
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(milliseconds / 1000);
  deadline.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  pthread_mutex_lock(&launch->lock);
  while (!launch->ended &&
         pthread_cond_timedwait(&launch->endedSignal, &launch->lock, &deadline) == 0) {
  }
  const bool ended = launch->ended;
  pthread_mutex_unlock(&launch->lock);
  return ended;
}

bool WorkerThread::CancelBlockingWrite() {
  // Nothing to cancel: the pipe write here waits in short steps and stops by itself once the
  // stop flag is raised.
  return false;
}

WorkerThread::~WorkerThread() {
  Join();
}
