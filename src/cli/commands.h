// The three commands of osvane-cli; each returns the process's exit code.
#ifndef OSVANE_CLI_COMMANDS_H
#define OSVANE_CLI_COMMANDS_H

#include <string>

#include "cli/command_options.h"

int RunInspect(const std::string& path, bool json);
int RunProbe(bool json);
int RunFlashCommand(const FlashOptions& options);
// flash --repeat: the production bench, one update run per receiver.
int RunFlashRepeat(const FlashOptions& options);
// A flash refused before it began, for bad arguments: the message, then the record with
// --json or --log. Returns `exitCode`.
int RefuseFlash(const FlashOptions& options, int exitCode, const std::string& message);
// The same for inspect and probe: the message, then with --json the command's record.
int RefuseInspect(const std::string& path, bool json, int exitCode, const std::string& message);
int RefuseProbe(bool json, int exitCode, const std::string& message);

#endif
