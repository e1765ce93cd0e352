#include "simulator.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "devsim_protocol.h"

namespace devsim {

namespace {

constexpr std::size_t RECEIVE_BUFFER_SIZE = 256 * 1024;

bool Reply(Link& link, const std::string& line) {
  return link.Write(line.data(), line.size());
}

// A token bucket: the link lets through `rate` bytes a second. A writer that leaves it idle
// for a moment (a progress message, a presence poll) may catch up by up to 10 ms of the link,
// at least 4 KiB: the channel has no buffer of its own that would cover such a pause.
class Throttle {
 public:
  explicit Throttle(std::uint64_t rate)
      : rate(static_cast<double>(rate)),
        burst(static_cast<double>(std::clamp<std::uint64_t>(rate / 100, 4096, 1 << 20))),
        tokens(burst),
        last(NowMicros()) {}

  // How many bytes may be read now; 0 means wait for WaitMicros().
  std::size_t Allowance() {
    std::uint64_t now = NowMicros();
    tokens = std::min(burst, tokens + rate * static_cast<double>(now - last) / 1e6);
    last = now;
    return tokens >= MIN_READ || tokens >= burst ? static_cast<std::size_t>(tokens) : 0;
  }
  std::uint64_t WaitMicros() const {
    return static_cast<std::uint64_t>((std::min(MIN_READ, burst) - tokens) / rate * 1e6) + 1;
  }
  void Consume(std::size_t bytes) { tokens -= static_cast<double>(bytes); }

 private:
  static constexpr double MIN_READ = 1024;
  const double rate;
  const double burst;
  double tokens;
  std::uint64_t last;
};

}  // namespace

bool ReadExactly(Link& link, void* data, std::size_t size) {
  char* bytes = static_cast<char*>(data);
  while (size > 0) {
    long got = link.Read(bytes, size);
    if (got <= 0) {
      return false;
    }
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

struct Simulator::ThreadStart {
  Simulator* simulator;
  Link* link;
};

Simulator::Simulator(const ServeOptions& options) : options(options), attached(!options.detached) {}

Simulator::~Simulator() {
  if (probeLog != nullptr) {
    std::fclose(probeLog);
  }
}

bool Simulator::OpenProbeLog(std::string& error) {
  if (options.probeLogPath.empty()) {
    return true;
  }
  probeLog = std::fopen(options.probeLogPath.c_str(), "w");
  if (probeLog == nullptr) {
    error = "cannot create the file";
    return false;
  }
  return true;
}

void Simulator::LogProbeLocked(bool present) {
  if (probeLog == nullptr) {
    return;
  }
  // Flushed line by line: a reader looks at the log while the simulator runs.
  std::fprintf(probeLog, "%llu %s\n", static_cast<unsigned long long>(NowMicros() / 1000),
               present ? "present" : "absent");
  std::fflush(probeLog);
}

bool Simulator::PrepareRecord(std::string& error) {
  RecordFile probe;
  return probe.Open(options.recordPath, error);
}

void Simulator::Adopt(Link* link) {
  {
    Locked locked(mutex);
    if (!stopping) {
      links.push_back(link);
      ++threads;
      if (StartThread(ConnectionThread, new ThreadStart{this, link})) {
        return;
      }
      links.pop_back();
      --threads;
      std::fprintf(stderr, "devsim: cannot start a connection thread\n");
    }
  }
  delete link;
}

void Simulator::ConnectionThread(void* raw) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(raw));
  Simulator& simulator = *start->simulator;
  simulator.Serve(*start->link);
  {
    Locked locked(simulator.mutex);
    auto& links = simulator.links;
    links.erase(std::remove(links.begin(), links.end(), start->link), links.end());
  }
  // Closes the connection: only now can nobody interrupt it any more.
  delete start->link;
  Locked locked(simulator.mutex);
  --simulator.threads;
  simulator.changed.NotifyAll();
}

void Simulator::SetStopListener(void (*wake)(void*), void* context) {
  Locked locked(mutex);
  stopListener = wake;
  stopListenerContext = context;
}

bool Simulator::StopRequested() {
  Locked locked(mutex);
  return stopRequested;
}

void Simulator::RequestStop() {
  Locked locked(mutex);
  stopRequested = true;
  if (stopListener != nullptr) {
    stopListener(stopListenerContext);
  }
}

void Simulator::Shutdown() {
  Locked locked(mutex);
  stopRequested = true;
  stopping = true;
  EndSessionLocked();
  for (Link* link : links) {
    if (link != stopLink) {
      link->Interrupt();
    }
  }
  changed.NotifyAll();
  while (threads > 0) {
    changed.Wait(mutex);
  }
}

void Simulator::EndSessionLocked() {
  if (sessionOpen) {
    sessionEnding = true;
    if (sessionLink != nullptr) {
      sessionLink->Interrupt();
    }
    changed.NotifyAll();
  }
}

std::string Simulator::StatusLine() {
  Locked locked(mutex);
  char line[256];
  std::snprintf(line, sizeof line,
                "attached=%d sessions=%llu open=%d bytes=%llu probes=%llu stalled=%d reject=%d "
                "rate=%llu\n",
                attached ? 1 : 0, static_cast<unsigned long long>(sessions), sessionOpen ? 1 : 0,
                static_cast<unsigned long long>(sessionBytes.load()),
                static_cast<unsigned long long>(probes), stalled ? 1 : 0, options.reject ? 1 : 0,
                static_cast<unsigned long long>(options.rate));
  return line;
}

void Simulator::Serve(Link& link) {
  char request = 0;
  if (!ReadExactly(link, &request, 1)) {
    return;
  }
  switch (request) {
    case REQUEST_PROBE: {
      bool present;
      {
        Locked locked(mutex);
        ++probes;
        present = attached && !stopping;
        LogProbeLocked(present);
      }
      char reply = present ? REPLY_PRESENT : REPLY_ABSENT;
      link.Write(&reply, 1);
      break;
    }
    case REQUEST_SESSION:
      ServeSession(link);
      break;
    case REQUEST_ATTACH:
    case REQUEST_DETACH: {
      {
        Locked locked(mutex);
        attached = request == REQUEST_ATTACH;
        if (!attached) {
          EndSessionLocked();  // an unplug ends the transfer
        }
      }
      Reply(link, "ok\n");
      break;
    }
    case REQUEST_STATUS:
      Reply(link, StatusLine());
      break;
    case REQUEST_WAIT_IDLE:
      ServeWaitIdle(link);
      break;
    case REQUEST_STOP:
      ServeStop(link);
      break;
    default:
      Reply(link, "error unknown request\n");
      break;
  }
}

void Simulator::ServeSession(Link& link) {
  char reply = REPLY_ABSENT;
  {
    Locked locked(mutex);
    if (sessionOpen && attached && !stopping) {
      // The previous session drains what its client wrote before it closed; one that does
      // not end by itself (a stall) is ended after a while.
      std::uint64_t deadline = NowMicros() + SESSION_HANDOVER_MS * 1000ull;
      for (std::uint64_t now = NowMicros(); sessionOpen && !stopping && now < deadline;
           now = NowMicros()) {
        changed.WaitFor(mutex, deadline - now);
      }
      EndSessionLocked();
      while (sessionOpen) {
        changed.Wait(mutex);
      }
    }
    std::string error;
    if (attached && !stopping && !options.noChannel) {
      if (record.Open(options.recordPath, error)) {
        sessionOpen = true;
        sessionEnding = false;
        stalled = false;
        sessionBytes = 0;
        sessionLink = &link;
        ++sessions;
        reply = options.reject ? REPLY_REJECTED : REPLY_ACCEPTED;
      } else {
        std::fprintf(stderr, "devsim: cannot open the record %s: %s\n", options.recordPath.c_str(),
                     error.c_str());
      }
    }
  }
  if (!Reply(link, std::string(1, reply)) || reply == REPLY_ABSENT) {
    if (reply != REPLY_ABSENT) {
      Locked locked(mutex);
      record.Close();
      sessionOpen = false;
      sessionLink = nullptr;
      changed.NotifyAll();
    }
    return;
  }
  if (reply != REPLY_REJECTED) {
    Receive(link);
  }
  Locked locked(mutex);
  record.Close();
  sessionOpen = false;
  stalled = false;
  sessionLink = nullptr;
  changed.NotifyAll();
}

void Simulator::Receive(Link& link) {
  std::vector<char> buffer(RECEIVE_BUFFER_SIZE);
  Throttle throttle(options.rate > 0 ? options.rate : 1);
  // The bytes read of a client's write that is not read whole yet: on a message pipe a write
  // completes only once all of it was read, so it is recorded whole or, when a fault comes
  // first, not at all.
  std::size_t pending = 0;
  for (;;) {
    if (sessionEnding) {
      return;
    }
    const std::uint64_t held = sessionBytes + pending;
    std::size_t chunk = buffer.size() - pending;
    if (options.vanishAfter >= 0) {
      std::uint64_t limit = static_cast<std::uint64_t>(options.vanishAfter);
      if (held >= limit) {
        // An unplug in the middle of the transfer.
        Locked locked(mutex);
        attached = false;
        link.Interrupt();
        return;
      }
      chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, limit - held));
    }
    if (options.stallAfter >= 0) {
      std::uint64_t limit = static_cast<std::uint64_t>(options.stallAfter);
      if (held >= limit) {
        Locked locked(mutex);
        stalled = true;
        while (!sessionEnding) {
          changed.Wait(mutex);
        }
        return;
      }
      chunk = static_cast<std::size_t>(std::min<std::uint64_t>(chunk, limit - held));
    }
    if (options.rate > 0) {
      std::size_t allowance = throttle.Allowance();
      if (allowance == 0) {
        Locked locked(mutex);
        if (!sessionEnding) {
          changed.WaitFor(mutex, throttle.WaitMicros());
        }
        continue;
      }
      chunk = std::min(chunk, allowance);
    }
    // Never more than the record will take before a fault: what was read is recorded (and
    // confirmed) before the fault is looked at again.
    bool more = false;
    long got = link.ReadData(buffer.data() + pending, chunk, more);
    if (got <= 0) {
      return;
    }
    pending += static_cast<std::size_t>(got);
    throttle.Consume(static_cast<std::size_t>(got));
    if (more && pending < buffer.size()) {
      continue;
    }
    if (!record.Write(buffer.data(), pending)) {
      std::fprintf(stderr, "devsim: cannot write the record %s\n", options.recordPath.c_str());
      return;
    }
    sessionBytes += static_cast<std::uint64_t>(pending);
    link.Confirm(pending);
    pending = 0;
  }
}

void Simulator::ServeWaitIdle(Link& link) {
  unsigned char raw[4];
  if (!ReadExactly(link, raw, sizeof raw)) {
    return;
  }
  std::uint64_t timeoutMs = raw[0] | raw[1] << 8 | raw[2] << 16 | std::uint64_t{raw[3]} << 24;
  bool idle;
  {
    Locked locked(mutex);
    std::uint64_t deadline = NowMicros() + timeoutMs * 1000;
    for (std::uint64_t now = NowMicros(); sessionOpen && !stopping && now < deadline;
         now = NowMicros()) {
      changed.WaitFor(mutex, deadline - now);
    }
    idle = !sessionOpen;
  }
  Reply(link, idle ? "idle\n" : "busy\n");
}

void Simulator::ServeStop(Link& link) {
  bool first;
  {
    Locked locked(mutex);
    first = stopLink == nullptr;
    if (first) {
      stopLink = &link;
    }
  }
  RequestStop();
  if (!first) {
    Reply(link, "ok\n");
    return;
  }
  {
    // Answer once everything else is closed, so that the caller may rely on it.
    Locked locked(mutex);
    while (!stopping || threads > 1) {
      changed.Wait(mutex);
    }
  }
  Reply(link, "ok\n");
}

}  // namespace devsim
