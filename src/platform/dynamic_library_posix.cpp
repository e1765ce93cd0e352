#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/module_path.h"

namespace {

constexpr std::size_t PATH_BUFFER_SIZE = 4096;

// The loader's own search (LD_LIBRARY_PATH, the cache, the system directories) never looks
// in the current directory unless LD_LIBRARY_PATH names it: an empty or relative entry does.
bool SystemSearchAvoidsCurrentDirectory() {
  const char* variable = std::getenv("LD_LIBRARY_PATH");
  if (variable == nullptr) {
    return true;
  }
  const std::string list = variable;
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = list.find_first_of(":;", start);
    const std::string entry =
        list.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (entry.empty() || entry[0] != '/') {
      return false;
    }
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  return true;
}

// The loader promises no error code (errno is left as it happens to be): the code that says
// why a file could not be loaded comes from the file itself, ENOEXEC for one that is there.
int LoadErrorFor(const std::string& path) {
  if (::access(path.c_str(), R_OK) != 0) {
    return errno;
  }
  return ENOEXEC;
}

}  // namespace

// The loader takes the executable's directory by its full path in any case: nothing to set.
void HardenLibrarySearch(LibrarySearchService /*service*/) {}

void* LoadLibraryFromSafeDirectories(const char* fileName) {
  if (fileName == nullptr || *fileName == '\0' || std::strchr(fileName, '/') != nullptr) {
    errno = EINVAL;
    return nullptr;  // a bare file name only: no path may steer the search
  }
  // A failure is told by the copy beside the executable, where the library belongs.
  int besideError = ENOENT;
  char executable[PATH_BUFFER_SIZE];
  if (GetExecutablePath(executable, sizeof executable)) {
    std::string beside = executable;
    beside.erase(beside.rfind('/') + 1);
    beside += fileName;
    if (void* library = dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      return library;
    }
    besideError = LoadErrorFor(beside);
  }
  if (SystemSearchAvoidsCurrentDirectory()) {
    if (void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {
      return library;
    }
  }
  errno = besideError;
  return nullptr;
}

void* FindLibraryEntry(void* library, const char* entryName) {
  void* entry = dlsym(library, entryName);
  if (entry == nullptr) {
    errno = ENOENT;  // no such entry; the loader gives no code of its own, only its text
  }
  return entry;
}

void UnloadLibrary(void* library) {
  dlclose(library);
}

const char* LibraryFailureText() {
  // The loader leaves errno alone for a missing entry point or a file that is no library.
  return dlerror();
}
