// A real OS pipe for the transfer's tests, with a reader that can stall and resume: a Unix
// socket pair (the device library's kind of handle, whose reader confirms each read as the
// device does, see platform/pipe_write.h) or a plain pipe on POSIX, an anonymous pipe of a
// small buffer on Windows.
#ifndef OSVANE_TESTS_UNIT_TRANSFER_TEST_PIPE_H
#define OSVANE_TESTS_UNIT_TRANSFER_TEST_PIPE_H

#include <chrono>
#include <cstdint>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "platform/file_io.h"
#include "platform/platform_handle.h"

enum class TestPipeKind { Socket, Pipe };

class TestPipe {
 public:
  TestPipe() = default;
  TestPipe(const TestPipe&) = delete;
  TestPipe& operator=(const TestPipe&) = delete;
  ~TestPipe() {
    CloseWriteEnd();
    CloseReadEnd();
  }

  bool Create(TestPipeKind kind) {
#if defined(_WIN32)
    static_cast<void>(kind);
    HANDLE r, w;
    if (!CreatePipe(&r, &w, nullptr, BUFFER_SIZE))
      return false;
    readEnd = reinterpret_cast<PlatformHandle>(r);
    writeEnd = reinterpret_cast<PlatformHandle>(w);
#else
    int fds[2];
    const int made =
        kind == TestPipeKind::Socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, fds) : pipe(fds);
    if (made != 0)
      return false;
    readEnd = fds[kind == TestPipeKind::Socket ? 1 : 0];
    writeEnd = fds[kind == TestPipeKind::Socket ? 0 : 1];
    confirms = kind == TestPipeKind::Socket;
#endif
    return true;
  }

  // Reads what is there, waiting at most `timeoutMs` for the first byte. 0 on a timeout or at
  // the end.
  std::size_t ReadSome(std::uint8_t* buffer, std::size_t size, int timeoutMs) {
#if defined(_WIN32)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    DWORD available = 0;
    for (;;) {
      if (!PeekNamedPipe(reinterpret_cast<HANDLE>(readEnd), nullptr, 0, nullptr, &available,
                         nullptr))
        return 0;  // the write end is closed and nothing is left
      if (available > 0)
        break;
      if (std::chrono::steady_clock::now() > deadline)
        return 0;
      Sleep(1);
    }
    DWORD got = 0;
    const DWORD wanted = available < size ? available : static_cast<DWORD>(size);
    if (!ReadFile(reinterpret_cast<HANDLE>(readEnd), buffer, wanted, &got, nullptr))
      return 0;
    return got;
#else
    pollfd entry{static_cast<int>(readEnd), POLLIN, 0};
    if (poll(&entry, 1, timeoutMs) <= 0)
      return 0;
    const ssize_t got = read(static_cast<int>(readEnd), buffer, size);
    if (got <= 0)
      return 0;
    if (confirms)
      Confirm(static_cast<std::uint32_t>(got));
    return static_cast<std::size_t>(got);
#endif
  }

  // Reads until `total` bytes have come in all, or `timeoutMs` passes without a byte.
  bool ReadUntil(std::size_t total, int timeoutMs) {
    std::uint8_t buffer[8192];
    while (received.size() < total) {
      const std::size_t wanted = total - received.size();
      const std::size_t got =
          ReadSome(buffer, wanted < sizeof buffer ? wanted : sizeof buffer, timeoutMs);
      if (got == 0)
        return false;
      received.insert(received.end(), buffer, buffer + got);
    }
    return true;
  }

  // Reads everything up to the end of the stream.
  void ReadToEnd(int timeoutMs) {
    std::uint8_t buffer[8192];
    for (;;) {
      const std::size_t got = ReadSome(buffer, sizeof buffer, timeoutMs);
      if (got == 0)
        return;
      received.insert(received.end(), buffer, buffer + got);
    }
  }

#if !defined(_WIN32)
  // Sends the device's confirmation of `count` bytes read.
  void Confirm(std::uint32_t count) {
    const std::uint8_t bytes[4] = {
        static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8),
        static_cast<std::uint8_t>(count >> 16), static_cast<std::uint8_t>(count >> 24)};
    send(static_cast<int>(readEnd), bytes, sizeof bytes, MSG_NOSIGNAL);
  }
#endif

  void CloseWriteEnd() {
    ClosePlatformHandle(writeEnd);
    writeEnd = INVALID_PLATFORM_HANDLE;
  }
  void CloseReadEnd() {
    ClosePlatformHandle(readEnd);
    readEnd = INVALID_PLATFORM_HANDLE;
  }

  static constexpr std::uint32_t BUFFER_SIZE = 4096;  // on Windows
  PlatformHandle readEnd = INVALID_PLATFORM_HANDLE;
  PlatformHandle writeEnd = INVALID_PLATFORM_HANDLE;
  std::vector<std::uint8_t> received;
  bool confirms = false;  // whether each read is confirmed to the writer
};

#endif
