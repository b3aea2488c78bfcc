#include "cardlib/library_text.h"

#include <cstring>

namespace cardlib {

BufferText TextInBuffer(const char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return {{}, false};
  const void* nul = std::memchr(buffer, '\0', size);
  if (nul == nullptr) return {std::string_view(buffer, size), false};
  return {std::string_view(buffer, static_cast<const char*>(nul) - buffer),
          true};
}

}  // namespace cardlib
