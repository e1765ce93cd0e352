// Writing one block to the device's data pipe.
#ifndef OSVANE_PLATFORM_PIPE_WRITE_H
#define OSVANE_PLATFORM_PIPE_WRITE_H

#include <atomic>
#include <cstdint>

#include "platform/platform_handle.h"

// Writes the `length` bytes at `data` to `pipe`, waiting while the device is slow to take
// them. True once every byte was taken. False when a write fails or `stop` (may be null) is
// raised first; `*taken` then says how many bytes the system took before that, so that a
// retry sends only the rest. POSIX waits in short steps and looks at `stop` between them;
// on Windows a blocked write is cancelled from another thread (WorkerThread's
// CancelBlockingWrite) and `stop` is looked at between the system's partial takes.
bool WriteToPipe(PlatformHandle pipe, const void* data, std::uint32_t length, std::uint32_t* taken,
                 const std::atomic<bool>* stop);

#endif
