// Where the running executable lies.
#ifndef OSVANE_PLATFORM_MODULE_PATH_H
#define OSVANE_PLATFORM_MODULE_PATH_H

#include <cstddef>

// Writes the full path of the process's own executable (not of any library it loaded) into
// `buffer`. False when it does not fit or cannot be found; the buffer then holds "".
bool GetExecutablePath(char* buffer, std::size_t size);

#endif
