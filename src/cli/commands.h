// The three commands of osvane-cli; each returns the process's exit code.
#ifndef OSVANE_CLI_COMMANDS_H
#define OSVANE_CLI_COMMANDS_H

#include <string>

int RunInspect(const std::string& path, bool json);
int RunProbe();
int RunFlash(const std::string& path, bool quiet);

#endif
