// Turns the diagnostic trace on (or off) for one test and collects its lines in place of the
// sink.
#ifndef OSVANE_TESTS_SUPPORT_TRACE_CAPTURE_H
#define OSVANE_TESTS_SUPPORT_TRACE_CAPTURE_H

#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <cstdlib>
#endif

#include "platform/trace.h"

// nullptr removes the variable.
inline void SetTraceVariable(const char* value) {
#if defined(_WIN32)
  SetEnvironmentVariableA("OSVANE_TRACE", value);
#else
  if (value == nullptr) {
    unsetenv("OSVANE_TRACE");
  } else {
    setenv("OSVANE_TRACE", value, 1);
  }
#endif
}

class CapturedTrace {
 public:
  explicit CapturedTrace(const char* value = "1") {
    SetTraceVariable(value);
    CaptureTrace(&Collect, this);
  }
  ~CapturedTrace() {
    CaptureTrace(nullptr, nullptr);
    SetTraceVariable(nullptr);
  }
  CapturedTrace(const CapturedTrace&) = delete;
  CapturedTrace& operator=(const CapturedTrace&) = delete;

  std::vector<std::string> lines;

 private:
  static void Collect(const char* line, void* self) {
    static_cast<CapturedTrace*>(self)->lines.push_back(line);
  }
};

#endif
