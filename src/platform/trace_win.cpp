#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/trace.h"

namespace {

constexpr std::size_t LINE_SIZE = 512;
constexpr char PREFIX[] = "osvane trace: ";

std::atomic<TraceSink> chosenSink{TraceSink::StandardError};
TraceCapture capturer = nullptr;
void* captureContext = nullptr;

}  // namespace

void SetTraceSink(TraceSink sink) {
  chosenSink.store(sink);
}

bool TraceEnabled() {
  // A length of 0 is an unset variable or an empty one; the first character is enough.
  char value[2];
  const DWORD error = GetLastError();
  const bool enabled = GetEnvironmentVariableA("OSVANE_TRACE", value, sizeof value) != 0;
  SetLastError(error);  // asking must not disturb a caller's error code
  return enabled;
}

void Trace(const char* format, ...) {
  if (!TraceEnabled()) {
    return;
  }
  // Formatted whole first, so that the line goes out in one write.
  char line[LINE_SIZE];
  std::strcpy(line, PREFIX);
  const std::size_t prefixLength = sizeof PREFIX - 1;
  va_list arguments;
  va_start(arguments, format);
  // One place is kept for the line end that the debugger's output needs.
  std::vsnprintf(line + prefixLength, sizeof line - prefixLength - 1, format, arguments);
  va_end(arguments);
  if (capturer != nullptr) {
    capturer(line, captureContext);
    return;
  }
  if (chosenSink.load() == TraceSink::DebugOutput) {
    const std::size_t length = std::strlen(line);
    line[length] = '\n';
    line[length + 1] = '\0';
    OutputDebugStringA(line);
    return;
  }
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

std::uint32_t LastSystemError() {
  return GetLastError();
}

void CaptureTrace(TraceCapture capture, void* context) {
  capturer = capture;
  captureContext = context;
}
