// Loading the device library at run time. The search is restricted to the executable's own
// directory and the system's library directories: never the current directory.
#ifndef OSVANE_PLATFORM_DYNAMIC_LIBRARY_H
#define OSVANE_PLATFORM_DYNAMIC_LIBRARY_H

// The system's own restricted library search: on Windows from 8 on, and on 7 and Vista with
// the library-search update. Where it is missing, the library is loaded by its full path in
// the executable's directory, or else in the system directory. The loader of POSIX systems
// has no such service, and the full path is always taken there.
enum class LibrarySearchService {
  Detect,   // ask the system whether it offers the service
  Missing,  // behave as a system without it does (the way tests walk that path anywhere)
};

// Makes the restricted search the process default. Call once, first thing in main.
void HardenLibrarySearch(LibrarySearchService service = LibrarySearchService::Detect);

// Returns an opaque library handle, or nullptr when the library cannot be loaded.
void* LoadLibraryFromSafeDirectories(const char* fileName);

// The address of an exported entry point, or nullptr when the library has none of that name.
void* FindLibraryEntry(void* library, const char* entryName);

// FindLibraryEntry as the entry's own function type: false, with *entry null, for none.
template <typename Entry>
bool FindLibraryEntryAs(void* library, const char* entryName, Entry* entry) {
  *entry = reinterpret_cast<Entry>(FindLibraryEntry(library, entryName));
  return *entry != nullptr;
}

void UnloadLibrary(void* library);

// The loader's own words for the last load or lookup that failed on this thread, where it has
// any beyond the system's error code (POSIX; nullptr on Windows or when it has none).
const char* LibraryFailureText();

#endif
