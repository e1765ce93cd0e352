// One `devsim serve` for a scenario, on an endpoint of its own, and the devsim control
// commands against it.
#ifndef OSVANE_TOOLS_WINDOW_DRIVER_SIMULATOR_CONTROL_H
#define OSVANE_TOOLS_WINDOW_DRIVER_SIMULATOR_CONTROL_H

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace devsim_test {
class Process;
}

namespace gui {

struct ProbeLogLine {
  std::uint64_t stampMs = 0;
  bool present = false;
};

// Parses the simulator's --probe-log ("<ms> present|absent" per line).
std::vector<ProbeLogLine> ParseProbeLog(const std::string& text);

class SimulatorProcess {
 public:
  // Files (record, probe log, ready file, output) go into `directory`.
  SimulatorProcess(std::string devsimPath, std::string directory);
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // Starts serving on the endpoint with the probe log on and `extra` serve options; waits until
  // it is ready. A stopped simulator can be started again on the same endpoint.
  bool Start(const std::vector<std::string>& extra, std::string& error);
  // `devsim stop`, then waits for the server to exit.
  bool Stop(std::string& error);
  bool Running() const;

  const std::string& Endpoint() const { return endpoint; }
  const std::string& RecordPath() const { return recordPath; }

  // Runs `devsim COMMAND --endpoint E ARGS...`; the exit code, -1 when it did not finish.
  int Run(const std::vector<std::string>& commandAndArguments, std::string* output = nullptr);
  bool Attach() { return Run({"attach"}) == 0; }
  bool Detach() { return Run({"detach"}) == 0; }
  bool WaitIdle(unsigned timeoutSeconds = 10);
  // The status line's key=value fields; empty when the command failed.
  std::map<std::string, std::string> Status();

  std::vector<ProbeLogLine> ProbeLog() const;
  std::string Record() const;
  // What the server printed, for failure messages.
  std::string ServerOutput() const;

 private:
  const std::string devsimPath;
  const std::string directory;
  const std::string endpoint;
  const std::string recordPath;
  const std::string probeLogPath;
  std::unique_ptr<devsim_test::Process> server;
  int runs = 0;
};

}  // namespace gui

#endif
