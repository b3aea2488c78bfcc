#include <windows.h>

#include "win32/program.h"

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/,
                   LPSTR /*command_line*/, int /*show*/) {
  return win32::RunProgram();
}
