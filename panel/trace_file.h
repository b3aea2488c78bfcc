// Saving the call trace: the text exactly as the panel shows it, UTF-8,
// into the file the operator chose.
#ifndef PANEL_TRACE_FILE_H_
#define PANEL_TRACE_FILE_H_

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace panel {

// Replaces `path` with `utf8_text`, ending in a line break unless empty.
// No value on success; otherwise why the file could not be written.
std::optional<std::string> SaveTrace(const std::filesystem::path& path,
                                     std::string_view utf8_text);

// The report shown when SaveTrace fails.
std::string SaveFailedText(const std::filesystem::path& path,
                           std::string_view reason);

}  // namespace panel

#endif  // PANEL_TRACE_FILE_H_
