// Reading a text out of a buffer that a library filled. Never trust the
// library to have terminated it.
#ifndef CARDLIB_LIBRARY_TEXT_H_
#define CARDLIB_LIBRARY_TEXT_H_

#include <cstddef>
#include <string_view>

namespace cardlib {

struct BufferText {
  std::string_view bytes;  // up to the first NUL, never past the buffer
  bool terminated;         // false: no NUL within the buffer
};

BufferText TextInBuffer(const char* buffer, std::size_t size);

}  // namespace cardlib

#endif  // CARDLIB_LIBRARY_TEXT_H_
