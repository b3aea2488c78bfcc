#include <windows.h>

#include "win32/monitor_program.h"
#include "win32/start_up.h"

// The wide entry point, so that the C runtime splits the wide command line
// (-municode).
int WINAPI wWinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                    LPWSTR /*command_line*/, int /*show*/) {
  return win32::RunMonitor(win32::ProgramArguments());
}
