// Telling a mistyped command or option what was meant: the nearest known name, when one is
// near enough to be what the user had in mind.
#ifndef OSVANE_CLI_COMMAND_SUGGESTION_H
#define OSVANE_CLI_COMMAND_SUGGESTION_H

#include <cstddef>
#include <string>
#include <vector>

// Edits (insert, delete, change, swap of two neighbours) from `a` to `b`, ignoring the case of
// ASCII letters.
std::size_t EditDistance(const std::string& a, const std::string& b);

// The one name that `typed` most likely meant: the same but for case, at most two edits away
// (one for a word of up to four letters), or the only name it begins. Empty when none is, or
// when two names are equally near.
std::string NearestName(const std::string& typed, const std::vector<std::string>& names);

// "unknown command 'fLash'; did you mean 'flash'?", or, with no near name, "unknown command
// 'x'; the commands are inspect, probe and flash".
std::string UnknownCommandText(const std::string& typed, const std::vector<std::string>& names);

// "unknown option '--jsno' of flash; did you mean '--json'?", or empty with no near name.
std::string UnknownOptionText(const std::string& typed, const std::string& command,
                              const std::vector<std::string>& options);

#endif
