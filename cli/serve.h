// quabel serve: the desk's encoder host without a window, for CI and for
// scripted tests of an integrator's own program.
#ifndef CLI_SERVE_H_
#define CLI_SERVE_H_

#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace cli {

std::string ServeHelp();

// Serves the host QUABEL_ENCODER names (the default one when unset) until
// SIGINT or SIGTERM; `args` are the words after "serve". Prints one line to
// `out` once programs can join; the log goes to `err`.
int RunServe(std::span<const std::string> args,
             const std::function<void(std::string_view)>& out,
             const std::function<void(std::string_view)>& err);

}  // namespace cli

#endif  // CLI_SERVE_H_
