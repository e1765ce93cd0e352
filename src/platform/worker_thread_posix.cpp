#include <pthread.h>

#include <new>

#include "platform/worker_thread.h"

namespace {

struct Launch {
  WorkerEntry entry;
  void* parameter;
  pthread_t thread;
};

void* Trampoline(void* raw) {
  auto* launch = static_cast<Launch*>(raw);
  launch->entry(launch->parameter);
  return nullptr;
}

}  // namespace

bool WorkerThread::Start(WorkerEntry entry, void* parameter) {
  if (native != nullptr) {
    return false;
  }
  auto* launch = new (std::nothrow) Launch{entry, parameter, {}};
  if (launch == nullptr) {
    return false;
  }
  if (pthread_create(&launch->thread, nullptr, Trampoline, launch) != 0) {
    delete launch;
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
  delete launch;
  native = nullptr;
}

bool WorkerThread::CancelBlockingWrite() {
  // No means here: a send blocked on a stalled device ends only when the device goes away.
  return false;
}

WorkerThread::~WorkerThread() {
  Join();
}
