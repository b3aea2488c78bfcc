#include "platform/errors.h"

#include <string>
#include <string_view>

namespace platform {

namespace {

// Appended piece by piece: GCC 12 reports a false -Wrestrict on
// "'" + std::string(...) in optimised builds.
std::string ConversionMessage(std::string_view text) {
  std::string message = "'";
  message.append(text);
  message.append("' is not a valid integer value");
  return message;
}

}  // namespace

ConversionError::ConversionError(std::string_view text)
    : std::runtime_error(ConversionMessage(text)) {}

std::string UnhandledErrorReportText(std::string_view message) {
  std::string report(message);
  // Compared as an unsigned byte so that a message ending in a multibyte
  // UTF-8 character (last byte >= 0x80) still gets its full stop.
  if (!report.empty() && static_cast<unsigned char>(report.back()) > '.') {
    report += '.';
  }
  return report;
}

}  // namespace platform
