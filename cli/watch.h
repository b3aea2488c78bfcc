// quabel watch: every call a running host serves, printed as it is served,
// for a script or CI job that wants its programs' calls without a window.
#ifndef CLI_WATCH_H_
#define CLI_WATCH_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

std::string WatchHelp();

// Watches the host QUABEL_ENCODER names (the default one when unset) until
// SIGINT or SIGTERM, or until the host ends; `args` are the words after
// "watch". Each call goes to `out` as text, or as a JSON line with --json;
// one line on `err` says when the watch has joined the host.
int RunWatch(std::span<const std::string> args,
             const std::function<void(std::string_view)>& out,
             const std::function<void(std::string_view)>& err);

}  // namespace cli

#endif  // CLI_WATCH_H_
