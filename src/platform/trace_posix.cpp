#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/trace.h"
#include "platform/trace_line.h"

// There is no debugger output here: both sinks are standard error.
void SetTraceSink(TraceSink /*sink*/) {}

bool TraceEnabled() {
  if (TraceTurnedOn()) {
    return true;
  }
  const char* value = std::getenv("OSVANE_TRACE");
  return value != nullptr && *value != '\0';
}

void WriteTraceLine(char* line, std::size_t /*capacity*/) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

std::uint32_t LastSystemError() {
  return static_cast<std::uint32_t>(errno);
}
