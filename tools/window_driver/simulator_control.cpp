#include "simulator_control.h"

#include <windows.h>

#include <sstream>

#include "gui_clock.h"
#include "tools/devsim/devsim_harness.h"

namespace gui {

namespace {

constexpr unsigned READY_TIMEOUT_MS = 20000;
constexpr unsigned COMMAND_TIMEOUT_MS = 30000;

}  // namespace

std::vector<ProbeLogLine> ParseProbeLog(const std::string& text) {
  std::vector<ProbeLogLine> lines;
  std::istringstream words(text);
  ProbeLogLine line;
  std::string answer;
  while (words >> line.stampMs >> answer) {
    line.present = answer == "present";
    lines.push_back(line);
  }
  return lines;
}

SimulatorProcess::SimulatorProcess(std::string devsimPath, std::string directory)
    : devsimPath(std::move(devsimPath)),
      directory(directory),
      endpoint(devsim_test::FreshEndpoint(directory)),
      recordPath(devsim_test::JoinPath(directory, "record.bin")),
      probeLogPath(devsim_test::JoinPath(directory, "probes.log")) {}

SimulatorProcess::~SimulatorProcess() {
  if (Running()) {
    std::string ignored;
    if (!Stop(ignored)) {
      server->Kill();
    }
  }
}

bool SimulatorProcess::Start(const std::vector<std::string>& extra, std::string& error) {
  const std::string readyPath = devsim_test::JoinPath(directory, "ready");
  DeleteFileA(readyPath.c_str());
  std::vector<std::string> arguments = {devsimPath,    "serve",     "--endpoint",   endpoint,
                                        "--record",    recordPath,  "--ready-file", readyPath,
                                        "--probe-log", probeLogPath};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  server = std::make_unique<devsim_test::Process>();
  if (!server->Start(arguments, devsim_test::JoinPath(directory, "serve.log"))) {
    error = "cannot start " + devsimPath;
    return false;
  }
  bool ready = WaitUntil([&] { return devsim_test::FileExists(readyPath) || !server->Running(); },
                         READY_TIMEOUT_MS);
  if (!ready || !devsim_test::FileExists(readyPath)) {
    error = "devsim serve did not get ready: " + ServerOutput();
    return false;
  }
  return true;
}

bool SimulatorProcess::Stop(std::string& error) {
  if (!Running()) {
    return true;
  }
  std::string output;
  if (Run({"stop"}, &output) != 0) {
    error = "devsim stop failed: " + output;
    return false;
  }
  if (server->Wait(10000) != 0) {
    error = "devsim serve did not exit cleanly: " + ServerOutput();
    return false;
  }
  return true;
}

bool SimulatorProcess::Running() const {
  return server != nullptr && server->Running();
}

int SimulatorProcess::Run(const std::vector<std::string>& commandAndArguments,
                          std::string* output) {
  std::vector<std::string> full = {devsimPath, commandAndArguments[0], "--endpoint", endpoint};
  full.insert(full.end(), commandAndArguments.begin() + 1, commandAndArguments.end());
  const std::string outputPath =
      devsim_test::JoinPath(directory, "devsim-" + std::to_string(++runs) + ".txt");
  devsim_test::Process process;
  if (!process.Start(full, outputPath)) {
    return -1;
  }
  int code = process.Wait(COMMAND_TIMEOUT_MS);
  if (output != nullptr) {
    *output = devsim_test::ReadWholeFile(outputPath);
  }
  DeleteFileA(outputPath.c_str());
  return code;
}

bool SimulatorProcess::WaitIdle(unsigned timeoutSeconds) {
  return Run({"wait-idle", "--timeout", std::to_string(timeoutSeconds)}) == 0;
}

std::map<std::string, std::string> SimulatorProcess::Status() {
  std::string line;
  if (Run({"status"}, &line) != 0) {
    return {};
  }
  return devsim_test::ParseStatusLine(line);
}

std::vector<ProbeLogLine> SimulatorProcess::ProbeLog() const {
  return ParseProbeLog(devsim_test::ReadWholeFile(probeLogPath));
}

std::string SimulatorProcess::Record() const {
  return devsim_test::ReadWholeFile(recordPath);
}

std::string SimulatorProcess::ServerOutput() const {
  return devsim_test::ReadWholeFile(devsim_test::JoinPath(directory, "serve.log"));
}

}  // namespace gui
