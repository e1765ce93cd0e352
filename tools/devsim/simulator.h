// The simulated device: attach state, data sessions and their record, the fault modes, and
// the control requests. Platform-neutral: the listeners in server_*.cpp accept connections
// and hand each one to a thread running ServeConnection.
#ifndef OSVANE_TOOLS_DEVSIM_SIMULATOR_H
#define OSVANE_TOOLS_DEVSIM_SIMULATOR_H

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "devsim_options.h"
#include "devsim_sync.h"
#include "record_file.h"
#include "server_link.h"

namespace devsim {

class Simulator {
 public:
  explicit Simulator(const ServeOptions& options);
  ~Simulator();
  Simulator(const Simulator&) = delete;
  Simulator& operator=(const Simulator&) = delete;

  // Creates the record file empty; false (with the reason) when it cannot be written.
  bool PrepareRecord(std::string& error);
  // Creates the probe log when one was asked for; false (with the reason) when it cannot be.
  bool OpenProbeLog(std::string& error);

  // Takes over an accepted connection and serves it on a thread of its own. The link is
  // deleted when done (at once when the simulator is stopping).
  void Adopt(Link* link);

  // A listener's wake-up, called when a client asks the simulator to stop.
  void SetStopListener(void (*wake)(void*), void* context);
  bool StopRequested();
  void RequestStop();

  // Ends every connection and waits until their threads are done.
  void Shutdown();

 private:
  struct ThreadStart;
  static void ConnectionThread(void* raw);

  void Serve(Link& link);
  void ServeSession(Link& link);
  void Receive(Link& link);
  void ServeWaitIdle(Link& link);
  void ServeStop(Link& link);
  // Called with the mutex held.
  void EndSessionLocked();
  std::string StatusLine();
  // Called with the mutex held, so the lines keep the order of the probes.
  void LogProbeLocked(bool present);

  const ServeOptions options;
  Mutex mutex;
  Condition changed;
  RecordFile record;
  std::FILE* probeLog = nullptr;

  bool attached;
  bool stopRequested = false;
  bool stopping = false;
  void (*stopListener)(void*) = nullptr;
  void* stopListenerContext = nullptr;
  Link* stopLink = nullptr;

  std::uint64_t sessions = 0;
  std::uint64_t probes = 0;
  bool sessionOpen = false;
  bool stalled = false;
  std::atomic<bool> sessionEnding{false};
  std::atomic<std::uint64_t> sessionBytes{0};
  Link* sessionLink = nullptr;

  std::vector<Link*> links;
  int threads = 0;
};

}  // namespace devsim

#endif
