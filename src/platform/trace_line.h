// The platform halves of the trace: where a finished line goes.
#ifndef OSVANE_PLATFORM_TRACE_LINE_H
#define OSVANE_PLATFORM_TRACE_LINE_H

#include <cstddef>

// Writes one finished line to the chosen sink. `line` lies in a buffer of `capacity` bytes
// with room after its end for a line end.
void WriteTraceLine(char* line, std::size_t capacity);

// True once TurnTraceOn was called.
bool TraceTurnedOn();

#endif
