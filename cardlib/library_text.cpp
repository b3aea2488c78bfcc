/*
 * Turns a filled buffer into a view of its text; a null buffer gives an empty, unterminated one.
 */
#include "cardlib/library_text.h"

#include "abi/quabel_outputs.h"

namespace cardlib {

BufferText TextInBuffer(const char* buffer, std::size_t size) {
  if (buffer == nullptr) return {{}, false};
  const quabel::OutputBytes text =
      quabel::TextIn(std::string_view(buffer, size), size);
  return {text.bytes, text.terminated};
}

}  // namespace cardlib
