#include <process.h>
#include <windows.h>

#include <new>

#include "platform/worker_thread.h"

namespace {

struct Launch {
  WorkerEntry entry;
  void* parameter;
};

unsigned __stdcall Trampoline(void* raw) {
  Launch launch = *static_cast<Launch*>(raw);
  delete static_cast<Launch*>(raw);
  return launch.entry(launch.parameter);
}

}  // namespace

bool WorkerThread::Start(WorkerEntry entry, void* parameter) {
  if (native != nullptr) {
    return false;
  }
  auto* launch = new (std::nothrow) Launch{entry, parameter};
  if (launch == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  // The C runtime's thread start, so the worker may use the runtime safely.
  const uintptr_t thread = _beginthreadex(nullptr, 0, Trampoline, launch, 0, nullptr);
  if (thread == 0) {
    const DWORD error = GetLastError();
    delete launch;
    SetLastError(error);
    return false;
  }
  native = reinterpret_cast<void*>(thread);
  return true;
}

void WorkerThread::Join() {
  if (native == nullptr) {
    return;
  }
  WaitForSingleObject(static_cast<HANDLE>(native), INFINITE);
  CloseHandle(static_cast<HANDLE>(native));
  native = nullptr;
}

bool WorkerThread::WaitForEnd(std::uint32_t milliseconds) {
  return native == nullptr ||
         WaitForSingleObject(static_cast<HANDLE>(native), milliseconds) != WAIT_TIMEOUT;
}

bool WorkerThread::CancelBlockingWrite() {
  // The device library's pipe is opened for synchronous writes: a WriteFile blocked on a
  // receiver that stopped reading can only be broken off from another thread, and this is the
  // call for it (the runtime's thread handle carries the access it asks for). It cancels only
  // the write pending at that moment, which fails with ERROR_OPERATION_ABORTED; one begun just
  // after is not touched, so callers repeat it until the thread has ended. Wine cancels such a
  // write on its named pipes just so: the tests under Wine stop a stalled transfer this way.
  return native != nullptr && CancelSynchronousIo(static_cast<HANDLE>(native)) != 0;
}

WorkerThread::~WorkerThread() {
  Join();
}
