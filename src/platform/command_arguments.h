// The program's arguments as UTF-8, the form in which the core carries paths.
#ifndef OSVANE_PLATFORM_COMMAND_ARGUMENTS_H
#define OSVANE_PLATFORM_COMMAND_ARGUMENTS_H

#include <string>
#include <vector>

// All arguments, the program's name first. On Windows they come from the system's UTF-16
// command line, since `argv` holds them in the ANSI code page, where a name outside it has
// already turned into '?'; elsewhere they are `argv` as it stands.
std::vector<std::string> CommandArgumentsUtf8(int argc, char** argv);

#endif
