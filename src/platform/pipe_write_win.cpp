#include <windows.h>

#include "platform/pipe_write.h"

bool WriteToPipe(PlatformHandle pipe, const void* data, std::uint32_t length, std::uint32_t* taken,
                 const std::atomic<bool>* stop) {
  const auto* cursor = static_cast<const char*>(data);
  std::uint32_t done = 0;
  bool ok = true;
  while (done < length) {
    if (stop != nullptr && stop->load(std::memory_order_acquire)) {
      ok = false;
      break;
    }
    DWORD put = 0;
    const BOOL written =
        WriteFile(reinterpret_cast<HANDLE>(pipe), cursor + done, length - done, &put, nullptr);
    // A failed write may still say that it took something: that part is on its way.
    done += put < length - done ? put : length - done;
    if (!written || put == 0) {
      ok = done == length;  // a write that takes nothing would spin forever
      break;
    }
  }
  *taken = done;
  return ok;
}
