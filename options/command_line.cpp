#include "options/command_line.h"

#include <string>
#include <string_view>

namespace options {
namespace {

constexpr std::string_view kLibraryOption = "--library";

// A bare file name would send the system loader searching its library path;
// the user named a file, so it is the one in the current folder.
std::string AsPath(std::string_view path) {
  if (path.find('/') != std::string_view::npos) return std::string(path);
#if defined(_WIN32)
  // A backslash, or a drive ("D:Quabel.DLL"), names a folder too.
  if (path.find_first_of("\\:") != std::string_view::npos) {
    return std::string(path);
  }
  return ".\\" + std::string(path);
#else
  return "./" + std::string(path);
#endif
}

CommandLine Failed(CommandLine line, std::string error) {
  line.action = Action::kError;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, char** argv) {
  CommandLine line;
  const std::string program = ProgramName(argc > 0 ? argv[0] : nullptr);
  if (argc > 0) line.rest.push_back(argv[0]);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      line.action = Action::kHelp;
      return line;
    }
    if (argument == "--version") {
      line.action = Action::kVersion;
      return line;
    }
    std::string_view path;
    if (argument == kLibraryOption) {
      if (i + 1 == argc) {
        return Failed(std::move(line),
                      program + ": --library needs the path of a library");
      }
      path = argv[++i];
    } else if (argument.starts_with(std::string(kLibraryOption) + "=")) {
      path = argument.substr(kLibraryOption.size() + 1);
    } else {
      line.rest.push_back(argv[i]);
      continue;
    }
    if (path.empty()) {
      return Failed(std::move(line),
                    program + ": --library needs the path of a library");
    }
    if (!line.library.empty()) {
      return Failed(std::move(line),
                    program + ": --library is given more than once");
    }
    line.library = AsPath(path);
  }
  line.rest.push_back(nullptr);
  return line;
}

std::string ProgramName(const char* argv0) {
  if (argv0 == nullptr || argv0[0] == '\0') return "lockcard-demo";
  const std::string_view path = argv0;
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path
                                                     : path.substr(slash + 1));
}

std::string UsageText(std::string_view program) {
  const std::string name(program);
  return "Usage: " + name +
         " [--library PATH] [toolkit options]\n"
         "Try each function of a lock-card library by pressing its button.\n"
         "\n"
#if defined(_WIN32)
         "  --library PATH  load the lock-card library from PATH; without it\n"
         "                  Quabel.DLL is loaded from beside the program,\n"
         "                  then through the system's DLL search\n"
#else
         "  --library PATH  load the lock-card library from PATH; without it\n"
         "                  libQuabel.so is loaded from beside the program,\n"
         "                  then from the package's own library folder (the\n"
         "                  simulated encoder), then from the system's\n"
         "                  library path\n"
#endif
         "  -h, --help      show this help and exit\n"
         "  --version       show the version and exit\n"
         "\n"
         "Exit status: 0 after the window is closed, 1 when the library\n"
         "cannot be loaded or lacks a function, 2 when the program cannot\n"
         "start as asked (no display, a wrong option).\n";
}

std::string VersionText(std::string_view program) {
  return std::string(program) + " " LOCKCARD_VERSION "\n";
}

std::string UnknownArgumentText(std::string_view program,
                                std::string_view argument) {
  const std::string name(program);
  return name + ": unknown argument '" + std::string(argument) + "'; see " +
         name + " --help";
}

}  // namespace options
