// A diagnostic trace for the field. The failures that end without a message each write one
// line, with the system's error code, while the environment variable OSVANE_TRACE is set to a
// non-empty value. Nothing is written otherwise, and never into a file.
#ifndef OSVANE_PLATFORM_TRACE_H
#define OSVANE_PLATFORM_TRACE_H

#include <cstdint>

// Where the lines go. A console program writes them to standard error; a window program has
// none and writes them to the debugger's output (OutputDebugStringA; standard error elsewhere).
enum class TraceSink {
  StandardError,  // the default
  DebugOutput,
};
void SetTraceSink(TraceSink sink);

// True while OSVANE_TRACE is set and not empty, or once TurnTraceOn was called; the variable
// is looked at on every call, so that a test may set it and clear it.
bool TraceEnabled();
// The trace on for the rest of the process, whatever the variable says (osvane-cli's -v).
void TurnTraceOn();

// Writes "osvane trace: " and the formatted text as one line, when the trace is on. The text
// names what failed and its "system error N".
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The calling thread's last system error code (GetLastError on Windows, errno elsewhere): take
// it right after the failing call, before anything else can change it.
std::uint32_t LastSystemError();

// For tests: while set, the lines go to `capture` and not to the sink; nullptr ends it.
using TraceCapture = void (*)(const char* line, void* context);
void CaptureTrace(TraceCapture capture, void* context);

#endif
