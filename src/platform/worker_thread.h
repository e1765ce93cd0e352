// Starting and joining the transfer worker.
#ifndef OSVANE_PLATFORM_WORKER_THREAD_H
#define OSVANE_PLATFORM_WORKER_THREAD_H

#include <cstdint>

using WorkerEntry = std::uint32_t (*)(void* parameter);

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();  // joins a thread that was started and not joined yet
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Starts `entry(parameter)` at normal priority with the default stack size.
  bool Start(WorkerEntry entry, void* parameter);
  // Waits for the thread to end. Harmless when none was started.
  void Join();
  bool Started() const { return native != nullptr; }

 private:
  void* native = nullptr;
};

#endif
