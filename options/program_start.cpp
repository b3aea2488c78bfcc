#include "options/program_start.h"

#include <cstdio>
#include <string>
#include <utility>

#include "form/application.h"

namespace options {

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
      line.library.empty() ? cardlib::DefaultLibraryName() : line.library);
  if (!loaded.library) {
    ReportStartFailure(
        loaded.error ? loaded.error->Message() : cardlib::DefaultLibraryName(),
        reports);
  }
  return std::move(loaded.library);
}

}  // namespace options
