#include "cli/presence_wait.h"

#include <algorithm>
#include <cstdio>

#include "cli/message_text.h"
#include "platform/console.h"
#include "platform/pause.h"
#include "text/catalog_keys.h"

namespace {

// How often a waiting command looks at the receiver.
constexpr std::uint32_t WAIT_POLL_MS = 200;

}  // namespace

std::string PresenceLine(bool present) {
  // The key says which; the text says it in the user's language.
  return KeyedText(present ? KEY_DEVICE_PRESENT : KEY_DEVICE_ABSENT);
}

void PresenceLines::Show(Presence presence) {
  if (quiet || presence == Presence::LibraryMissing || (shown && presence == last)) {
    return;
  }
  shown = true;
  last = presence;
  WriteMessage(out, PresenceLine(presence == Presence::Present));
}

Presence WaitWhile(DeviceAccess& device, Presence seen, Presence whileThis,
                   std::uint64_t deadlineMs, const std::atomic<bool>& stop,
                   PresenceLines& display) {
  display.Show(seen);
  while (seen == whileThis && !stop.load(std::memory_order_acquire)) {
    const std::uint64_t now = MonotonicMilliseconds();
    if (now >= deadlineMs) {
      break;
    }
    // A sleep between looks: the wait costs next to no processor time.
    PauseMilliseconds(
        static_cast<std::uint32_t>(std::min<std::uint64_t>(WAIT_POLL_MS, deadlineMs - now)));
    seen = CheckPresence(device);
    display.Show(seen);
  }
  return seen;
}
