#include "platform/trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/trace_line.h"

namespace {

constexpr std::size_t LINE_SIZE = 512;
constexpr char PREFIX[] = "osvane trace: ";

TraceCapture capturer = nullptr;
void* captureContext = nullptr;
std::atomic<bool> turnedOn{false};

}  // namespace

void TurnTraceOn() {
  turnedOn.store(true, std::memory_order_relaxed);
}

bool TraceTurnedOn() {
  return turnedOn.load(std::memory_order_relaxed);
}

void Trace(const char* format, ...) {
  if (!TraceEnabled()) {
    return;
  }
  // Formatted whole first, so that the line goes out in one write. One place is kept for the
  // line end that a sink may add.
  char line[LINE_SIZE];
  std::memcpy(line, PREFIX, sizeof PREFIX);
  const std::size_t prefixLength = sizeof PREFIX - 1;
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(line + prefixLength, sizeof line - prefixLength - 1, format, arguments);
  va_end(arguments);
  if (capturer != nullptr) {
    capturer(line, captureContext);
    return;
  }
  WriteTraceLine(line, sizeof line);
}

void CaptureTrace(TraceCapture capture, void* context) {
  capturer = capture;
  captureContext = context;
}
