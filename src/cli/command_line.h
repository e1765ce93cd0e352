// The argument parsing of osvane-cli: the commands, --help with the exit codes, --version,
// and every refusal of the arguments in the tool's own words.
#ifndef OSVANE_CLI_COMMAND_LINE_H
#define OSVANE_CLI_COMMAND_LINE_H

#include <string>
#include <vector>

// Parses the arguments and runs the command they name; returns the exit code.
int RunCommandLine(int argc, char** argv);
// The same over arguments in UTF-8, the program's name first.
int RunCommandLine(std::vector<std::string> arguments);

#endif
