#include <cstdio>

#include "control_client.h"

namespace devsim {

int RunFeed(const Options&) {
  std::fprintf(stderr, "devsim: feed is available on Linux only\n");
  return 2;
}

}  // namespace devsim
