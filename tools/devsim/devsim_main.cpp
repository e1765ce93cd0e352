// devsim: plays the USB GPS receiver behind the stand-in device library. See devsim --help.
#include <cstdio>
#include <string>

#include "control_client.h"
#include "devsim_options.h"
#include "platform/standard_streams.h"
#include "server.h"
#include "simulator.h"

int main(int argc, char** argv) {
  // Else the record file or a session socket could take a closed standard stream's place.
  if (!EnsureStandardStreamsOpen()) {
    return 1;
  }
  devsim::Options options;
  int exitCode = 0;
  if (!devsim::ParseOptions(argc, argv, options, exitCode)) {
    return exitCode;
  }
  std::string error;
  switch (options.command) {
    case devsim::Command::Serve: {
      devsim::Simulator simulator(options.serve);
      if (!simulator.PrepareRecord(error)) {
        std::fprintf(stderr, "devsim: cannot create the record %s: %s\n",
                     options.serve.recordPath.c_str(), error.c_str());
        return 1;
      }
      if (!simulator.OpenProbeLog(error)) {
        std::fprintf(stderr, "devsim: cannot create the probe log %s: %s\n",
                     options.serve.probeLogPath.c_str(), error.c_str());
        return 1;
      }
      return devsim::RunServer(options.serve, simulator);
    }
    case devsim::Command::Feed:
      return devsim::RunFeed(options);
    default:
      return devsim::RunControl(options);
  }
}
