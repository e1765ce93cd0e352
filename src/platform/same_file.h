// Whether two names lead to one file, links followed: the same device and inode on POSIX,
// the same volume serial number and file index on Windows.
#ifndef OSVANE_PLATFORM_SAME_FILE_H
#define OSVANE_PLATFORM_SAME_FILE_H

// True when both UTF-8 names lead to one existing file; false when either cannot be looked
// at (a name that does not exist yet names no file).
bool SameFile(const char* pathA, const char* pathB);

#endif
