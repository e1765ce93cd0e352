// One accepted connection, as the simulator sees it.
#ifndef OSVANE_TOOLS_DEVSIM_SERVER_LINK_H
#define OSVANE_TOOLS_DEVSIM_SERVER_LINK_H

#include <cstddef>

namespace devsim {

class Link {
 public:
  virtual ~Link() = default;
  // Blocks until data comes: the count read, 0 when the client closed or the link was
  // interrupted, -1 on an error.
  virtual long Read(void* data, std::size_t size) = 0;
  // Read for a data session: `more` says that the read ended inside one of the client's
  // writes, which the simulator takes whole or not at all.
  virtual long ReadData(void* data, std::size_t size, bool& more) = 0;
  virtual bool Write(const void* data, std::size_t size) = 0;
  // Tells a data session's client that `size` more bytes are recorded (see devsim_protocol.h);
  // nothing to do where the channel's own completion tells it.
  virtual void Confirm(std::size_t size) = 0;
  // From another thread: a blocked Read returns 0, and the client's writes fail from now on.
  virtual void Interrupt() = 0;
};

// Reads exactly `size` bytes; false at the end of the link.
bool ReadExactly(Link& link, void* data, std::size_t size);

}  // namespace devsim

#endif
