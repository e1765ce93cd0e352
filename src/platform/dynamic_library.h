// Loading the device library at run time. The search is restricted to the executable's own
// directory and the system's library directories: never the current directory.
#ifndef OSVANE_PLATFORM_DYNAMIC_LIBRARY_H
#define OSVANE_PLATFORM_DYNAMIC_LIBRARY_H

// Makes the restricted search the process default. Call once, first thing in main.
void HardenLibrarySearch();

// Returns an opaque library handle, or nullptr when the library cannot be loaded.
void* LoadLibraryFromSafeDirectories(const char* fileName);

// The address of an exported entry point, or nullptr when the library has none of that name.
void* FindLibraryEntry(void* library, const char* entryName);

void UnloadLibrary(void* library);

#endif
