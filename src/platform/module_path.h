// Where the running executable lies.
#ifndef OSVANE_PLATFORM_MODULE_PATH_H
#define OSVANE_PLATFORM_MODULE_PATH_H

#include <cstddef>
#include <string>

// Writes the full path of the process's own executable (not of any library it loaded) into
// `buffer`, in the ANSI code page on Windows. False when it does not fit or cannot be found;
// the buffer then holds "".
bool GetExecutablePath(char* buffer, std::size_t size);

// The same path as the core carries paths: on Windows UTF-8, formed from the system's UTF-16
// path, so that no character is lost to the ANSI code page; on POSIX the bytes as they stand.
// False, with `path` empty, when it cannot be found or has no UTF-8 form.
bool GetExecutablePathUtf8(std::string* path);

#endif
