#include "options/program_start.h"

#include <cstdio>
#include <string>
#include <utility>

#if defined(_WIN32)
#include <filesystem>
#include <system_error>
#endif

#include "form/application.h"

namespace options {
namespace {

// The file `path` names, as the loader is to open it. Windows searches its
// whole DLL path even for a relative path, appending it to each folder
// there; the file meant is the one from the current folder, so it gets a
// full path first.
std::string OpenablePath(const std::string& path) {
#if defined(_WIN32)
  std::error_code error;
  const std::filesystem::path full = std::filesystem::absolute(
      std::filesystem::path(std::u8string(path.begin(), path.end())), error);
  if (!error) {
    const std::u8string text = full.u8string();
    return {text.begin(), text.end()};
  }
#endif
  return path;
}

}  // namespace

void ReportStartFailure(std::string_view message,
                        platform::ReportBox* reports) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()),
               message.data());
  if (reports != nullptr) {
    reports->Show(message, form::kApplicationTitle,
                  platform::ReportIcon::kError);
  }
}

std::unique_ptr<cardlib::LoadedLibrary> LoadLibraryOrReport(
    const CommandLine& line, platform::ReportBox* reports) {
  cardlib::LoadResult loaded = cardlib::LoadCardLibrary(
      line.library.empty() ? cardlib::DefaultLibraryName()
                           : OpenablePath(line.library));
  if (!loaded.library) {
    ReportStartFailure(
        loaded.error ? loaded.error->Message() : cardlib::DefaultLibraryName(),
        reports);
  }
  return std::move(loaded.library);
}

}  // namespace options
