// The control commands (attach, detach, stop, status, wait-idle) and `feed`, run against a
// simulator that is already serving.
#ifndef OSVANE_TOOLS_DEVSIM_CONTROL_CLIENT_H
#define OSVANE_TOOLS_DEVSIM_CONTROL_CLIENT_H

#include "devsim_options.h"

namespace devsim {

// Returns the process exit code.
int RunControl(const Options& options);
int RunFeed(const Options& options);

}  // namespace devsim

#endif
