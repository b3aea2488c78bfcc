// The one error that travels as an exception, and the text with which the
// window reports an error that no handler caught.
#ifndef PLATFORM_ERRORS_H_
#define PLATFORM_ERRORS_H_

#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A text that the strict integer parse refused. what() is
// "'<text>' is not a valid integer value".
class ConversionError : public std::runtime_error {
 public:
  explicit ConversionError(std::string_view text);
};

// The message of an unhandled error as the window shows it: a full stop is
// appended when the last byte sorts after '.' (so none after '.', '!', ')',
// ',' or a space, nor on an empty message).
std::string UnhandledErrorReportText(std::string_view message);

}  // namespace platform

#endif  // PLATFORM_ERRORS_H_
