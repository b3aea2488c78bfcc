// The Windows program: read the command line (--library PATH, --help,
// --version), load the lock-card library, build the main window under a
// hidden application window that carries the program's title on the task
// bar, and run the message loop.
#ifndef WIN32_PROGRAM_H_
#define WIN32_PROGRAM_H_

namespace win32 {

// Returns the process's exit status: 0 after the main window closed or the
// help or version text, 1 when the library or one of its functions is
// missing, 2 for an option it does not know or one without its value. Each
// failure is told in a message box and on standard error.
int RunProgram();

}  // namespace win32

#endif  // WIN32_PROGRAM_H_
