// The three commands of osvane-cli; each returns the process's exit code.
#ifndef OSVANE_CLI_COMMANDS_H
#define OSVANE_CLI_COMMANDS_H

#include <string>

struct FlashOptions {
  std::string path;
  bool quiet = false;
  bool json = false;         // the record as the last line
  std::string logPath;       // the record appended to this file; empty for none
  double waitSeconds = 0;    // how long to wait for a receiver to come; 0: not at all
  bool waitGiven = false;    // --wait was given (--repeat waits without end otherwise)
  std::string expectSha256;  // the whole file's SHA-256 that is asked for; empty for any
  bool repeat = false;       // one receiver after another until a stop; waitSeconds per receiver
};

int RunInspect(const std::string& path, bool json);
int RunProbe(bool json);
int RunFlash(const FlashOptions& options);
// flash --repeat: the production bench, one update run per receiver.
int RunFlashRepeat(const FlashOptions& options);
// A flash refused before it began, for bad arguments: the message, then the record with
// --json or --log. Returns `exitCode`.
int RefuseFlash(const FlashOptions& options, int exitCode, const std::string& message);
// The same for inspect and probe: the message, then with --json the command's record.
int RefuseInspect(const std::string& path, bool json, int exitCode, const std::string& message);
int RefuseProbe(bool json, int exitCode, const std::string& message);

#endif
