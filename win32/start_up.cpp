#include "win32/start_up.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "platform/wide_text.h"
#include "win32/win32_platform.h"

namespace win32 {

std::vector<std::string> ProgramArguments() {
  // Taken from the C runtime rather than from the shell's
  // CommandLineToArgvW, whose DLL and its dependencies would cost the
  // program a megabyte for this alone.
  std::vector<std::string> arguments;
  for (int i = 0; __wargv != nullptr && i < __argc; ++i) {
    arguments.push_back(platform::Utf8FromWide(__wargv[i]));
  }
  return arguments;
}

void Tell(const std::string& text, std::string_view caption) {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out != nullptr && out != INVALID_HANDLE_VALUE) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  MessageReportBox().Show(text, caption, platform::ReportIcon::kInformation);
}

}  // namespace win32
