// Writing one block to the device's data pipe.
#ifndef OSVANE_PLATFORM_PIPE_WRITE_H
#define OSVANE_PLATFORM_PIPE_WRITE_H

#include <atomic>
#include <cstdint>

#include "platform/platform_handle.h"

// Writes the `length` bytes at `data` to `pipe`, waiting while the device is slow to take
// them. True once every byte was taken. False when a write fails or `stop` (may be null) is
// raised first; `*taken` then says how many bytes the device took before that, so that a
// retry sends only the rest.
//
// On Windows the handle is the device library's pipe, written with plain WriteFile: a write
// completes once the device has taken it. A blocked write is cancelled from another thread
// (WorkerThread's CancelBlockingWrite) and `stop` is looked at between the system's partial
// takes.
//
// On POSIX a socket is the device's data pipe, whose device end confirms what it has taken:
// after each part it took, it sends the count as 4 little-endian bytes. A socket write counts
// as taken only what the device confirmed: true once the confirmations add up to `length`;
// an end of the socket or an error before that fails with the confirmed count. After a stop
// it waits a moment (100 ms at most) for the confirmation of what is under way, then counts
// what was confirmed. Any other handle (a pipe, a file) is done once the system has taken the
// bytes. Every wait is in short steps that look at `stop` between them.
bool WriteToPipe(PlatformHandle pipe, const void* data, std::uint32_t length, std::uint32_t* taken,
                 const std::atomic<bool>* stop);

#endif
