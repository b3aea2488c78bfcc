// What both programs do at start before any window, toolkit-free: load the
// lock-card library the command line names, and say why when the program
// cannot start.
#ifndef OPTIONS_PROGRAM_START_H_
#define OPTIONS_PROGRAM_START_H_

#include <memory>
#include <string_view>

#include "cardlib/library_loader.h"
#include "options/command_line.h"
#include "platform/ui.h"

namespace options {

// The exit status when the library cannot be loaded or lacks a function.
inline constexpr int kLibraryErrorStatus = 1;

// Says why the program cannot start: on standard error, and, where
// `reports` is given (a display exists), in an error box captioned with the
// application title.
void ReportStartFailure(std::string_view message, platform::ReportBox* reports);

// Loads the library that `line` names, or the default one. On failure the
// result is empty and the reason has been reported as above.
std::unique_ptr<cardlib::LoadedLibrary> LoadLibraryOrReport(
    const CommandLine& line, platform::ReportBox* reports);

}  // namespace options

#endif  // OPTIONS_PROGRAM_START_H_
