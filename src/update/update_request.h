// What a front-end asks of one update run beyond the file: read by the update command, and
// handed with the job to the transfer. A command-line option that reaches the run is a field
// here, filled by its row in cli/command_options.cpp.
#ifndef OSVANE_UPDATE_UPDATE_REQUEST_H
#define OSVANE_UPDATE_UPDATE_REQUEST_H

#include <string>

struct UpdateRequest {
  // The whole file's SHA-256 (hex, either case) that the loaded file must have; empty for any.
  std::string expectedSha256;
  // Take the loaded file's SHA-256 also when none is expected.
  bool digest = false;
};

#endif
