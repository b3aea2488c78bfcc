// The Windows program: load the lock-card library, build the main window
// under a hidden application window that carries the program's title on
// the task bar, and run the message loop.
#ifndef WIN32_PROGRAM_H_
#define WIN32_PROGRAM_H_

namespace win32 {

// Returns the process's exit status: 0 after the main window closed, 1 when
// the library or one of its functions is missing.
int RunProgram();

}  // namespace win32

#endif  // WIN32_PROGRAM_H_
