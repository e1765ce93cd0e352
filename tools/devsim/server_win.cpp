// The listener on Windows: a named pipe with unlimited instances, overlapped on the
// simulator's side so that a stop or an unplug can break off any wait.
#include <windows.h>

#include <cstdio>
#include <string>

#include "devsim_protocol.h"
#include "server.h"

namespace devsim {

namespace {

class PipeLink : public Link {
 public:
  explicit PipeLink(HANDLE pipe)
      : pipe(pipe),
        ioEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
        cancelEvent(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~PipeLink() override {
    CloseHandle(pipe);
    CloseHandle(ioEvent);
    CloseHandle(cancelEvent);
  }

  long Read(void* data, std::size_t size) override {
    bool more = false;
    return ReadData(data, size, more);
  }

  long ReadData(void* data, std::size_t size, bool& more) override {
    for (;;) {
      DWORD got = 0;
      if (!Transfer(false, data, size, got, more)) {
        return error == ERROR_BROKEN_PIPE || cancelled ? 0 : -1;
      }
      if (got > 0) {
        return static_cast<long>(got);
      }
    }
  }

  bool Write(const void* data, std::size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      DWORD done = 0;
      bool more = false;
      if (!Transfer(true, const_cast<char*>(bytes), size, done, more)) {
        return false;
      }
      bytes += done;
      size -= done;
    }
    return true;
  }

  // The client's write completes once the simulator has read all of it.
  void Confirm(std::size_t) override {}

  void Interrupt() override { SetEvent(cancelEvent); }

 private:
  // One overlapped read or write, waited for unless the link is interrupted. A transfer that
  // completes as the interrupt comes still counts: the client's write may have completed with
  // it. `more` says that a read ended inside the client's write (a message pipe).
  bool Transfer(bool write, void* data, std::size_t size, DWORD& done, bool& more) {
    done = 0;
    more = false;
    if (WaitForSingleObject(cancelEvent, 0) == WAIT_OBJECT_0) {
      cancelled = true;
      error = ERROR_OPERATION_ABORTED;
      return false;
    }
    OVERLAPPED overlapped{};
    overlapped.hEvent = ioEvent;
    ResetEvent(ioEvent);
    DWORD count = static_cast<DWORD>(size);
    BOOL ok = write ? WriteFile(pipe, data, count, nullptr, &overlapped)
                    : ReadFile(pipe, data, count, nullptr, &overlapped);
    error = ok ? ERROR_SUCCESS : GetLastError();
    if (error == ERROR_IO_PENDING) {
      HANDLE events[2] = {ioEvent, cancelEvent};
      if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
        CancelIoEx(pipe, &overlapped);
        cancelled = true;
      }
    } else if (error != ERROR_SUCCESS && error != ERROR_MORE_DATA) {
      return false;
    }
    ok = GetOverlappedResult(pipe, &overlapped, &done, TRUE);
    error = ok ? ERROR_SUCCESS : GetLastError();
    more = error == ERROR_MORE_DATA;
    if (ok || more) {
      return done > 0 || !cancelled;
    }
    return false;
  }

  const HANDLE pipe;
  const HANDLE ioEvent;
  const HANDLE cancelEvent;
  bool cancelled = false;
  DWORD error = ERROR_SUCCESS;
};

HANDLE stopEvent = nullptr;

void WakeListener(void*) {
  SetEvent(stopEvent);
}

BOOL WINAPI OnConsoleEvent(DWORD) {
  SetEvent(stopEvent);
  return TRUE;
}

HANDLE CreateInstance(const ServeOptions& options, bool first) {
  // No buffer: a client's write completes only once the simulator has read all of it. Each
  // write is a message, so that the simulator knows where a write ends and takes one whole or
  // not at all.
  const DWORD bufferSize = 0;
  DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED;
  if (first) {
    openMode |= FILE_FLAG_FIRST_PIPE_INSTANCE;  // refuse a name another simulator has
  }
  return CreateNamedPipeA(options.endpoint.c_str(), openMode,
                          PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT,
                          PIPE_UNLIMITED_INSTANCES, bufferSize, bufferSize, 5000, nullptr);
}

// Waits for a client on `pipe`; false when the stop event came first (or on an error).
bool AwaitClient(HANDLE pipe, HANDLE connectEvent, bool& stop) {
  OVERLAPPED overlapped{};
  overlapped.hEvent = connectEvent;
  ResetEvent(connectEvent);
  if (ConnectNamedPipe(pipe, &overlapped)) {
    return true;
  }
  DWORD error = GetLastError();
  if (error == ERROR_PIPE_CONNECTED) {
    return true;
  }
  if (error != ERROR_IO_PENDING) {
    return false;
  }
  HANDLE events[2] = {connectEvent, stopEvent};
  DWORD done = 0;
  if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0) {
    CancelIoEx(pipe, &overlapped);
    GetOverlappedResult(pipe, &overlapped, &done, TRUE);
    stop = true;
    return false;
  }
  return GetOverlappedResult(pipe, &overlapped, &done, FALSE) != 0;
}

// Whether another simulator serves the name already (FILE_FLAG_FIRST_PIPE_INSTANCE alone
// does not tell under Wine).
bool EndpointTaken(const std::string& name) {
  HANDLE probe = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             0, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return true;
  }
  return GetLastError() == ERROR_PIPE_BUSY;
}

}  // namespace

int RunServer(const ServeOptions& options, Simulator& simulator) {
  if (EndpointTaken(options.endpoint)) {
    std::fprintf(stderr, "devsim: cannot create the pipe %s: another simulator has it\n",
                 options.endpoint.c_str());
    return 1;
  }
  stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE connectEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE pipe = CreateInstance(options, true);
  if (pipe == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    std::fprintf(
        stderr, "devsim: cannot create the pipe %s: %s (error %lu)\n", options.endpoint.c_str(),
        error == ERROR_ACCESS_DENIED || error == ERROR_PIPE_BUSY ? "another simulator has it"
                                                                 : "not a usable pipe name",
        static_cast<unsigned long>(error));
    return 1;
  }
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  simulator.SetStopListener(WakeListener, nullptr);
  AnnounceReady(options);

  bool stop = false;
  while (!stop) {
    if (!AwaitClient(pipe, connectEvent, stop)) {
      // A client that came and went before the connect finished: use a fresh instance.
      CloseHandle(pipe);
      pipe = stop ? INVALID_HANDLE_VALUE : CreateInstance(options, false);
    } else {
      // The next instance exists before this one can close, so the name never vanishes.
      HANDLE next = CreateInstance(options, false);
      simulator.Adopt(new PipeLink(pipe));
      pipe = next;
    }
    while (!stop && pipe == INVALID_HANDLE_VALUE) {
      stop = WaitForSingleObject(stopEvent, 100) == WAIT_OBJECT_0;
      pipe = stop ? INVALID_HANDLE_VALUE : CreateInstance(options, false);
    }
  }
  if (pipe != INVALID_HANDLE_VALUE) {
    CloseHandle(pipe);
  }
  simulator.Shutdown();
  CloseHandle(connectEvent);
  return 0;
}

}  // namespace devsim
