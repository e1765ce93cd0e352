#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <new>
#include <string>

#include "platform/file_io.h"
#include "platform/profile_string.h"

ProfileFile::ProfileFile(const char* path) {
  if (path != nullptr) {
    handle = OpenFileForReading(path, FileShare::Read);
  }
}

bool ProfileFile::ReadUpTo(std::size_t count, std::string* contents) {
  const int fd = static_cast<int>(handle);
  const std::size_t goal = contents->size() + count;
  try {
    char chunk[4096];
    while (contents->size() < goal) {
      const std::size_t wanted =
          goal - contents->size() < sizeof chunk ? goal - contents->size() : sizeof chunk;
      const ssize_t got = ::read(fd, chunk, wanted);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return got == 0;
      }
      contents->append(chunk, static_cast<std::size_t>(got));
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;  // a file too big to hold cannot be a text catalog
  }
}

bool ProfileFile::ReadRest(std::string* contents) {
  struct stat status;
  bool ok = ::fstat(static_cast<int>(handle), &status) == 0;
  try {
    if (ok) {
      contents->reserve(static_cast<std::size_t>(status.st_size));
    }
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  // Read to the end, whatever the size said: the file may have grown since.
  ok = ok && ReadUpTo(static_cast<std::size_t>(-1) - contents->size(), contents);
  if (!ok) {
    contents->clear();
  }
  return ok;
}

bool ProfileFile::AskSystemService(ShortPathLookup /*lookup*/, const char* /*section*/,
                                   const char* /*key*/, char* /*out*/, std::size_t /*size*/) {
  return false;  // no such service here: the text layer's reader of the same rules reads it
}
