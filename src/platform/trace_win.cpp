#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/trace.h"
#include "platform/trace_line.h"

namespace {

std::atomic<TraceSink> chosenSink{TraceSink::StandardError};

}  // namespace

void SetTraceSink(TraceSink sink) {
  chosenSink.store(sink);
}

bool TraceEnabled() {
  if (TraceTurnedOn()) {
    return true;
  }
  // A length of 0 is an unset variable or an empty one; the first character is enough.
  char value[2];
  const DWORD error = GetLastError();
  const bool enabled = GetEnvironmentVariableA("OSVANE_TRACE", value, sizeof value) != 0;
  SetLastError(error);  // asking must not disturb a caller's error code
  return enabled;
}

void WriteTraceLine(char* line, std::size_t capacity) {
  if (chosenSink.load() == TraceSink::DebugOutput) {
    // The debugger's output wants its line end in the text.
    const std::size_t length = std::strlen(line);
    if (length + 2 <= capacity) {
      line[length] = '\n';
      line[length + 1] = '\0';
    }
    OutputDebugStringA(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

std::uint32_t LastSystemError() {
  return GetLastError();
}
