// What the Windows programs do alike before their windows: their arguments
// as UTF-8, and a help text told where it will be seen.
#ifndef WIN32_START_UP_H_
#define WIN32_START_UP_H_

#include <string>
#include <string_view>
#include <vector>

namespace win32 {

// The program's arguments as UTF-8, the program's own path first, as the C
// runtime split the wide command line for wWinMain.
std::vector<std::string> ProgramArguments();

// On standard output where it goes somewhere (a console, a pipe, a file),
// else in a box captioned `caption`, as a program without a console is
// usually started.
void Tell(const std::string& text, std::string_view caption);

}  // namespace win32

#endif  // WIN32_START_UP_H_
