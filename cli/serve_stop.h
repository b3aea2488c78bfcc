// How the system asks quabel serve to stop: one implementation per system.
#ifndef CLI_SERVE_STOP_H_
#define CLI_SERVE_STOP_H_

#include "desk/host.h"

namespace cli {

// From now on the system's stop requests (Ctrl+C, and SIGTERM or the
// console closing) stop `host`; null when it no longer serves.
void StopOnRequest(desk::Host* host);

}  // namespace cli

#endif  // CLI_SERVE_STOP_H_
