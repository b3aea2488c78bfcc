// How a caller reads what the library left in an output buffer, and how a
// stand-in for the library leaves it there: the one rule for every layer
// that handles outputs (the traced calls, the spy, the desk's host and
// client, the monitor). Bytes (a one-byte code, say) are every byte of the
// buffer, NUL included; a text runs to its first NUL and never past the
// buffer's size.
#ifndef ABI_QUABEL_OUTPUTS_H_
#define ABI_QUABEL_OUTPUTS_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "abi/quabel_calls.h"

namespace quabel {

struct OutputBytes {
  std::string_view bytes;
  // False for a text whose buffer held no NUL: it filled the buffer whole.
  bool terminated = true;
};

// A text in the first `size` bytes of `buffer`.
inline OutputBytes TextIn(std::string_view buffer, std::size_t size) {
  const std::string_view within = buffer.substr(0, size);
  const std::size_t nul = within.find('\0');
  if (nul != std::string_view::npos) return {within.substr(0, nul), true};
  // Where fewer bytes came than the buffer holds, the text ended before
  // its NUL was sent.
  return {within, within.size() < size};
}

// The output `argument` as its caller reads it from `filled`: the whole
// buffer, or as much of it as crossed to here.
inline OutputBytes ReadOutput(const Argument& argument,
                              std::string_view filled) {
  if (!argument.text_output()) return {filled.substr(0, argument.size), true};
  return TextIn(filled, argument.size);
}

// The same, straight from the caller's buffer of the argument's size.
inline OutputBytes ReadOutput(const Argument& argument, const char* buffer) {
  return ReadOutput(argument, std::string_view(buffer, argument.size));
}

// Leaves `bytes` (at most the buffer's size) in the caller's `buffer` as
// the library would: a text shorter than its buffer ends with a NUL.
inline void WriteOutput(const Argument& argument, std::string_view bytes,
                        char* buffer) {
  const std::size_t length = std::min(bytes.size(), argument.size);
  if (length > 0) std::memcpy(buffer, bytes.data(), length);
  if (argument.text_output() && length < argument.size) {
    buffer[length] = '\0';
  }
}

}  // namespace quabel

#endif  // ABI_QUABEL_OUTPUTS_H_
