#include <pthread.h>
#include <time.h>

#include <new>

#include "platform/pause.h"
#include "platform/wake_signal.h"

namespace {

// The step of a wait without a condition variable.
constexpr std::uint32_t STEP_MS = 20;

struct Signal {
  pthread_mutex_t lock;
  pthread_cond_t raisedSignal;  // waits on the steady clock, which no clock change stretches
  bool raised;
};

Signal* NewSignal() {
  auto* signal = new (std::nothrow) Signal{};
  if (signal == nullptr) {
    return nullptr;
  }
  pthread_condattr_t attributes;
  if (pthread_condattr_init(&attributes) != 0) {
    delete signal;
    return nullptr;
  }
  const bool made = pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC) == 0 &&
                    pthread_cond_init(&signal->raisedSignal, &attributes) == 0;
  pthread_condattr_destroy(&attributes);
  if (!made) {
    delete signal;
    return nullptr;
  }
  if (pthread_mutex_init(&signal->lock, nullptr) != 0) {
    pthread_cond_destroy(&signal->raisedSignal);
    delete signal;
    return nullptr;
  }
  return signal;
}

// `milliseconds` from now on the steady clock.
timespec DeadlineAfter(std::uint32_t milliseconds) {
  constexpr long long NS_PER_S = 1000000000LL;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long ns = now.tv_nsec + static_cast<long long>(milliseconds) * 1000000LL;
  timespec deadline{};
  deadline.tv_sec = now.tv_sec + static_cast<time_t>(ns / NS_PER_S);
  deadline.tv_nsec = static_cast<long>(ns % NS_PER_S);
  return deadline;
}

}  // namespace

WakeSignal::WakeSignal() : native(NewSignal()) {}

WakeSignal::~WakeSignal() {
  auto* signal = static_cast<Signal*>(native);
  if (signal != nullptr) {
    pthread_cond_destroy(&signal->raisedSignal);
    pthread_mutex_destroy(&signal->lock);
    delete signal;
  }
}

void WakeSignal::Raise() {
  auto* signal = static_cast<Signal*>(native);
  if (signal == nullptr) {
    return;
  }
  pthread_mutex_lock(&signal->lock);
  signal->raised = true;
  pthread_cond_signal(&signal->raisedSignal);
  pthread_mutex_unlock(&signal->lock);
}

bool WakeSignal::Wait(std::uint32_t milliseconds) {
  auto* signal = static_cast<Signal*>(native);
  if (signal == nullptr) {
    PauseMilliseconds(milliseconds < STEP_MS ? milliseconds : STEP_MS);
    return false;
  }
  pthread_mutex_lock(&signal->lock);
  if (milliseconds == FOREVER) {
    while (!signal->raised) {
      pthread_cond_wait(&signal->raisedSignal, &signal->lock);
    }
  } else {
    const timespec deadline = DeadlineAfter(milliseconds);
    while (!signal->raised &&
           pthread_cond_timedwait(&signal->raisedSignal, &signal->lock, &deadline) == 0) {
    }
  }
  const bool raised = signal->raised;
  signal->raised = false;
  pthread_mutex_unlock(&signal->lock);
  return raised;
}
