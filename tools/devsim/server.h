// The listener of `devsim serve`: creates the endpoint, announces readiness, and hands every
// connection to the simulator until it is asked to stop.
#ifndef OSVANE_TOOLS_DEVSIM_SERVER_H
#define OSVANE_TOOLS_DEVSIM_SERVER_H

#include "devsim_options.h"
#include "simulator.h"

namespace devsim {

// Returns the process exit code: 0 after a stop, 1 when the endpoint cannot be created.
int RunServer(const ServeOptions& options, Simulator& simulator);

// Writes the ready file, or prints "ready" on stdout when there is none.
void AnnounceReady(const ServeOptions& options);

}  // namespace devsim

#endif
