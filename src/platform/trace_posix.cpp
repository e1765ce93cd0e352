#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/trace.h"

namespace {

constexpr std::size_t LINE_SIZE = 512;
constexpr char PREFIX[] = "osvane trace: ";

TraceCapture capturer = nullptr;
void* captureContext = nullptr;

}  // namespace

// There is no debugger output here: both sinks are standard error.
void SetTraceSink(TraceSink /*sink*/) {}

bool TraceEnabled() {
  const char* value = std::getenv("OSVANE_TRACE");
  return value != nullptr && *value != '\0';
}

void Trace(const char* format, ...) {
  if (!TraceEnabled()) {
    return;
  }
  // Formatted whole first, so that the line goes out in one write.
  char line[LINE_SIZE];
  std::memcpy(line, PREFIX, sizeof PREFIX);
  const std::size_t prefixLength = sizeof PREFIX - 1;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line + prefixLength, sizeof line - prefixLength, format, arguments);
  va_end(arguments);
  if (capturer != nullptr) {
    capturer(line, captureContext);
    return;
  }
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

std::uint32_t LastSystemError() {
  return static_cast<std::uint32_t>(errno);
}

void CaptureTrace(TraceCapture capture, void* context) {
  capturer = capture;
  captureContext = context;
}
