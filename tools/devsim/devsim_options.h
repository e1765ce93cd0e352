// The devsim command line.
#ifndef OSVANE_TOOLS_DEVSIM_DEVSIM_OPTIONS_H
#define OSVANE_TOOLS_DEVSIM_DEVSIM_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

struct ServeOptions {
  std::string endpoint;
  std::string recordPath;
  std::string readyFile;     // empty: print "ready" on stdout instead
  std::string probeLogPath;  // empty: no log; else one line per probe: "<ms> present|absent"
  bool detached = false;
  bool reject = false;
  bool noChannel = false;         // present to probes, but no data pipe opens
  std::int64_t vanishAfter = -1;  // -1: never
  std::int64_t stallAfter = -1;   // -1: never
  std::uint64_t rate = 0;         // bytes per second; 0: as fast as the client writes
};

enum class Command { Serve, Attach, Detach, Stop, Status, WaitIdle, Feed };

struct Options {
  Command command = Command::Serve;
  ServeOptions serve;  // endpoint is set for every command
  double timeoutSeconds = 10.0;
  std::vector<std::string> feedCommand;
};

// Parses argv[1..]; the endpoint falls back to OSVANE_DEVSIM. False when there is nothing to
// run: the help was asked for (`exitCode` 0) or the arguments were bad (2, with the error and
// the usage on stderr).
bool ParseOptions(int argc, char** argv, Options& options, int& exitCode);

}  // namespace devsim

#endif
