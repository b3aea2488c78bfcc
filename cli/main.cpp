// quabel: the lock-card library's nine functions from a shell, a script or
// CI, over the same loader, calls and trace as the window.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "cli/console.h"
#include "cli/program.h"
#include "cli/serve.h"
#include "cli/watch.h"

int main(int argc, char** argv) {
  cli::PrepareConsole();
  std::vector<std::string> args = cli::ArgumentsAsUtf8(argc, argv);
  // "quabel help serve" is "quabel serve --help": the host's help and the
  // watch's live beside them, not among the library's commands.
  if (args.size() == 2 && args[0] == "help" &&
      (args[1] == "serve" || args[1] == "watch")) {
    args = {args[1], "--help"};
  }
  // The host loads no library: it is the encoder the libraries join.
  if (!args.empty() && args[0] == "serve") {
    return cli::RunServe(std::span(args).subspan(1), cli::WriteOut,
                         cli::WriteErr);
  }
  if (!args.empty() && args[0] == "watch") {
    return cli::RunWatch(std::span(args).subspan(1), cli::WriteOut,
                         cli::WriteErr);
  }
  // Kept loaded until the program ends.
  std::unique_ptr<cardlib::LoadedLibrary> loaded;
  const cli::System system{
      [&](const std::string& path) -> std::variant<cli::Library, std::string> {
        cardlib::LoadResult result = path.empty()
                                         ? cardlib::LoadCardLibrary()
                                         : cardlib::LoadCardLibrary(path);
        if (!result.library) return result.error->Message();
        loaded = std::move(result.library);
        const cardlib::LoadedLibrary& library = *loaded;
        return cli::Library{
            library.table(),
            cardlib::SimulatorControls::Find([&library](const char* name) {
              return library.FindSymbol(name);
            }),
            library.path()};
      },
      cli::ReadScript, cli::WriteOut, cli::WriteErr, cli::OpenInput};
  return cli::RunQuabel(args, system);
}
