#include <cstdio>
#include <string>

#include "server.h"

namespace devsim {

void AnnounceReady(const ServeOptions& options) {
  if (options.readyFile.empty()) {
    std::printf("ready\n");
    std::fflush(stdout);
    return;
  }
  // Written aside and renamed, so that whoever waits for the file never sees half of it.
  std::string partial = options.readyFile + ".part";
  std::FILE* file = std::fopen(partial.c_str(), "w");
  if (file == nullptr) {
    std::fprintf(stderr, "devsim: cannot write the ready file %s\n", options.readyFile.c_str());
    return;
  }
  std::fprintf(file, "ready endpoint=%s\n", options.endpoint.c_str());
  std::fclose(file);
  std::remove(options.readyFile.c_str());
  if (std::rename(partial.c_str(), options.readyFile.c_str()) != 0) {
    std::fprintf(stderr, "devsim: cannot write the ready file %s\n", options.readyFile.c_str());
  }
}

}  // namespace devsim
