// The console on each system: the arguments as UTF-8, UTF-8 written to the
// standard streams as it is, and a script read from a file or standard
// input. One implementation per system behind this header.
#ifndef CLI_CONSOLE_H_
#define CLI_CONSOLE_H_

#include <string>
#include <string_view>
#include <vector>

#include "cli/program.h"

namespace cli {

// Sets the standard streams to pass bytes unchanged and, on Windows, the
// console to show UTF-8. Call first.
void PrepareConsole();

// The words after the program's name, as UTF-8 whatever the system's own
// code page.
std::vector<std::string> ArgumentsAsUtf8(int argc, char** argv);

void WriteOut(std::string_view utf8);
void WriteErr(std::string_view utf8);

// The file `path` (UTF-8) to read from, or standard input for "-".
InputFile OpenInput(const std::string& path);

// The whole of the file `path` (UTF-8), or of standard input for "-".
ScriptText ReadScript(const std::string& path);

}  // namespace cli

#endif  // CLI_CONSOLE_H_
