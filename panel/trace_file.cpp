/*
 * Writes a text to disk and hands back the reason for a failure as a string instead of throwing; a
 * second function words that reason for display, under the file's path.
 */
#include "panel/trace_file.h"

#include <cerrno>
#include <fstream>
#include <system_error>

namespace panel {
namespace {

// The system's reason for the last failure, where the stream left one.
std::string LastSystemError(const char* otherwise) {
  const int error = errno;
  if (error == 0) return otherwise;
  return std::error_code(error, std::generic_category()).message();
}

}  // namespace

std::optional<std::string> SaveTrace(const std::filesystem::path& path,
                                     std::string_view utf8_text) {
  // The stream need not set errno when it fails, so a value left by earlier work would be reported
  // as the reason; zero selects the fallback text.
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return LastSystemError("cannot open the file");
  file.write(utf8_text.data(), static_cast<std::streamsize>(utf8_text.size()));
  if (!utf8_text.empty() && utf8_text.back() != '\n') file.put('\n');
  errno = 0;
  // Closing flushes buffered bytes, so a full disk may show only here; an earlier failed write
  // also leaves the stream failed for the check below.
  file.close();
  if (!file) return LastSystemError("cannot write the file");
  return std::nullopt;
}

std::string SaveFailedText(const std::filesystem::path& path,
                           std::string_view reason) {
  const std::u8string name = path.u8string();
  return "调用记录没有保存[The trace was not saved]：\n" +
         std::string(name.begin(), name.end()) + "\n" + std::string(reason);
}

}  // namespace panel
