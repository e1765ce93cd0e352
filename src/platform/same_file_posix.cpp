#include <sys/stat.h>

#include "platform/same_file.h"

bool SameFile(const char* pathA, const char* pathB) {
  struct stat a;
  struct stat b;
  if (pathA == nullptr || pathB == nullptr || ::stat(pathA, &a) != 0 || ::stat(pathB, &b) != 0) {
    return false;
  }
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
