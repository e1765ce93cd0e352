// The three standard streams of a command-line process, made safe before anything is opened.
#ifndef OSVANE_PLATFORM_STANDARD_STREAMS_H
#define OSVANE_PLATFORM_STANDARD_STREAMS_H

// Opens each standard stream that the process was started without (a closed descriptor, a
// missing or stale handle) on the null device. A closed standard output would otherwise be
// handed to the next file, pipe or socket the process opens, and console output would flow
// into it: into the receiver's data stream, for one. Call first thing in main.
// False when a missing stream could not be filled; the caller must then not go on.
bool EnsureStandardStreamsOpen();

#endif
