// The wire protocol between the stand-in device library (and the devsim control commands) and
// the simulator process `devsim serve`.
//
// The endpoint is a Unix stream socket path on Linux, a named-pipe name on Windows. Every
// connection starts with one request byte from the client:
//
//   REQUEST_PROBE    reply one byte: REPLY_PRESENT or REPLY_ABSENT, then the simulator closes
//                    its end. The library hands the connected handle to the caller as the
//                    device handle, which the caller closes.
//   REQUEST_SESSION  open a data session (what open_file("PIPE00") does). Reply one byte:
//                      REPLY_ACCEPTED   the simulator records everything the client writes
//                                       until either side closes (at the link's rate, when
//                                       it is throttled), and confirms it (below);
//                      REPLY_REJECTED   accepted, but the simulator closes its end right after
//                                       the reply: the client waits for that close before it
//                                       returns the handle, so its first write fails;
//                      REPLY_ABSENT     no device (detached): the client returns no handle.
//   REQUEST_ATTACH, REQUEST_DETACH, REQUEST_STOP, REQUEST_STATUS
//                    control commands: the reply is one line of text ending in '\n' ("ok" or,
//                    for status, the key=value line), then the simulator closes.
//   REQUEST_WAIT_IDLE followed by a 4-byte little-endian timeout in milliseconds: the reply
//                    line is "idle" once no data session is open and everything received is
//                    in the record file, or "busy" when the timeout ran out first.
#ifndef OSVANE_TOOLS_DEVSIM_DEVSIM_PROTOCOL_H
#define OSVANE_TOOLS_DEVSIM_DEVSIM_PROTOCOL_H

#include <cstdint>

namespace devsim {

constexpr char REQUEST_PROBE = 'P';
constexpr char REQUEST_SESSION = 'D';
constexpr char REQUEST_ATTACH = 'a';
constexpr char REQUEST_DETACH = 'd';
constexpr char REQUEST_STOP = 's';
constexpr char REQUEST_STATUS = 'q';
constexpr char REQUEST_WAIT_IDLE = 'w';

constexpr char REPLY_PRESENT = 'Y';
constexpr char REPLY_ABSENT = 'N';
constexpr char REPLY_ACCEPTED = 'A';
constexpr char REPLY_REJECTED = 'R';

// The environment variable that names the simulator's endpoint.
constexpr const char* ENDPOINT_VARIABLE = "OSVANE_DEVSIM";

// The only pipe name the device has.
constexpr const char* DATA_PIPE_NAME = "PIPE00";

// Link rates of the --rate presets, in bytes per second.
constexpr std::uint64_t FULL_SPEED_RATE = 1216000;
constexpr std::uint64_t HIGH_SPEED_RATE = 53248000;

// A USB bulk write completes only once the device has taken the data, with the count it took.
// The data session does the same. The simulator takes each of the client's writes whole or
// not at all: it records a write (RecordFile has no buffer of its own) before it confirms it,
// and only then looks at a fault (--vanish-after, --stall-after, a detach); the write under
// way when a fault comes is not recorded. So a write that the client counts as done is in the
// record, and one that failed left nothing there.
//   Linux: a Unix stream socket. After recording, the simulator sends the count of bytes it
//          took as 4 bytes, little-endian; the client's write (WriteToPipe) is done once the
//          counts add up to what it sent, and sends no more before that, so a write is what
//          has come since the last confirmation. A client that writes on without waiting
//          (`devsim feed`) has what came meanwhile taken as one write.
//   Windows: a named pipe without a buffer, in message mode: a write completes only once the
//          simulator has read all of it, and the simulator reads a message up to a fault and
//          drops it when the fault comes first. The tool's plain WriteFile needs nothing more.
// How long a client waits for the handshake reply. A new data session waits for the previous
// one to drain for SESSION_HANDOVER_MS at most, so this must be longer.
constexpr unsigned HANDSHAKE_TIMEOUT_MS = 10000;
constexpr unsigned SESSION_HANDOVER_MS = 5000;

}  // namespace devsim

#endif
