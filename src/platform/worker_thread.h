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

  // Starts `entry(parameter)` at normal priority with the default stack size. On false, the
  // system's error code is left for LastSystemError() (platform/trace.h).
  bool Start(WorkerEntry entry, void* parameter);
  // Waits for the thread to end. Harmless when none was started.
  void Join();
  // Waits at most `milliseconds` for the thread to end, without collecting it: true once it
  // has ended (or none was started), so that the waiter may act between two waits.
  bool WaitForEnd(std::uint32_t milliseconds);
  bool Started() const { return native != nullptr; }
  // Makes a write that blocks the thread fail at once, so that a stalled device cannot hold
  // it. False when the platform has no such means or nothing was pending.
  bool CancelBlockingWrite();
  // The platform's thread handle, for waits that must go on serving window messages.
  void* NativeHandle() const { return native; }

 private:
  void* native = nullptr;
};

#endif
