/*
 * Turns the arguments of control functions into messages and back, for both ends of the channel.
 * The caller's end packs a request and later unpacks the reply with the same arguments, so both
 * steps work out the same capacities. The other end checks the request, builds arguments of its
 * own and makes the reply from the buffers. A buffer crosses as a bare capacity in the request and
 * as bytes in the reply. `storage` links the last two steps: it owns the buffers and must stay in
 * place from UnpackControl to ControlReply.
 */
#include "desk/controls.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace desk {
namespace {

// The argument kinds that `parameters` lists for UnpackControl; with any other number there the
// request is refused.
constexpr std::size_t kNumberIndex = 0;
constexpr std::size_t kTextIndex = 1;
constexpr std::size_t kBufferIndex = 2;

// The capacity a buffer crosses with: its caller's size after it, held to
// what a message carries.
std::uint32_t CrossingSize(std::span<const ControlArgument> arguments,
                           std::size_t buffer) {
  // The argument at `buffer` must hold a char*, or std::get throws. Zero stands for no usable
  // buffer: a null pointer, no int right after it, or a size of zero or less.
  if (std::get<char*>(arguments[buffer]) == nullptr ||
      buffer + 1 >= arguments.size()) {
    return 0;
  }
  const int* size = std::get_if<int>(&arguments[buffer + 1]);
  if (size == nullptr || *size <= 0) return 0;
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(static_cast<std::size_t>(*size), kMaxValueBytes));
}

}  // namespace

Message PackControl(std::string_view name,
                    std::span<const ControlArgument> arguments) {
  Message message{MessageKind::kControl, 0, std::string(name), {}};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const ControlArgument& argument = arguments[i];
    if (const int* number = std::get_if<int>(&argument)) {
      // A size after a buffer crosses as the buffer's capacity.
      const bool size_of_buffer =
          i > 0 && std::holds_alternative<char*>(arguments[i - 1]);
      // A buffer with size 64 crosses as a capacity of 64 and the number 64; a null buffer with
      // size 64 crosses as a null buffer and the number 0.
      message.values.push_back(Value::Number(
          size_of_buffer ? static_cast<int>(CrossingSize(arguments, i - 1))
                         : *number));
    } else if (const auto* text = std::get_if<const char*>(&argument)) {
      message.values.push_back(Value::Text(*text));
    } else {
      const std::uint32_t capacity = CrossingSize(arguments, i);
      message.values.push_back(capacity == 0 ? Value::NullBuffer()
                                             : Value::Buffer(capacity));
    }
  }
  return message;
}

bool UnpackControlReply(const Message& reply,
                        std::span<const ControlArgument> arguments) {
  std::size_t output = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!std::holds_alternative<char*>(arguments[i])) continue;
    if (output >= reply.values.size()) return false;
    // Taken before the capacity is looked at, because null buffers have a value in the reply too.
    const Value& value = reply.values[output++];
    const std::uint32_t capacity = CrossingSize(arguments, i);
    if (capacity == 0) continue;
    // Leaves room for the NUL: a capacity of 16 takes at most 15 bytes. Buffers earlier in the
    // list may already be written when this fails.
    if (value.kind != Value::Kind::kBuffer || value.bytes.size() >= capacity) {
      return false;
    }
    char* buffer = std::get<char*>(arguments[i]);
    std::memcpy(buffer, value.bytes.data(), value.bytes.size());
    buffer[value.bytes.size()] = '\0';
  }
  return output == reply.values.size();
}

std::optional<std::vector<ControlArgument>> UnpackControl(
    const Message& request, std::span<const std::size_t> parameters,
    std::vector<std::string>& storage) {
  if (request.values.size() != parameters.size()) return std::nullopt;
  // Reserved first, so the pointers handed out stay put.
  storage.clear();
  // Growth would move the strings, and a short string may keep its characters inside the object
  // itself, so earlier pointers would dangle. At most one string is added per parameter.
  storage.reserve(parameters.size());
  std::vector<ControlArgument> arguments;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const Value& value = request.values[i];
    switch (parameters[i]) {
      case kNumberIndex:
        if (value.kind != Value::Kind::kNumber) return std::nullopt;
        // The size after a buffer never exceeds the room made for it.
        if (i > 0 && parameters[i - 1] == kBufferIndex &&
            (value.number < 0 ||
             std::cmp_greater(value.number, request.values[i - 1].capacity))) {
          // After a buffer of capacity 64, 64 passes while 65 and -1 are refused.
          return std::nullopt;
        }
        arguments.emplace_back(static_cast<int>(value.number));
        break;
      case kTextIndex:
        if (value.kind == Value::Kind::kNullText) {
          arguments.emplace_back(static_cast<const char*>(nullptr));
        } else if (value.kind == Value::Kind::kText) {
          // Points into `request`, which must therefore outlive the returned arguments.
          arguments.emplace_back(value.bytes.c_str());
        } else {
          return std::nullopt;
        }
        break;
      case kBufferIndex:
        if (value.kind == Value::Kind::kNullBuffer) {
          // An empty string holds the place of a null buffer, so ControlReply still sends a value
          // for it.
          storage.emplace_back();
          arguments.emplace_back(static_cast<char*>(nullptr));
        } else if (value.kind == Value::Kind::kBuffer && value.bytes.empty()) {
          storage.emplace_back(value.capacity, '\0');
          arguments.emplace_back(storage.back().data());
        } else {
          return std::nullopt;
        }
        break;
      default:
        return std::nullopt;
    }
  }
  return arguments;
}

Message ControlReply(int result, const std::vector<std::string>& storage) {
  Message reply{MessageKind::kControlReply, result, {}, {}};
  for (const std::string& buffer : storage) {
    // Up to the NUL the control function left, as its caller reads it.
    const std::size_t length = ::strnlen(buffer.data(), buffer.size());
    // A buffer filled to the end without a NUL goes out whole, and UnpackControlReply then refuses
    // it: 16 bytes do not fit a capacity of 16.
    reply.values.push_back(
        buffer.empty()
            ? Value::NullBuffer()
            : Value::Buffer(static_cast<std::uint32_t>(buffer.size()),
                            buffer.substr(0, length)));
  }
  return reply;
}

}  // namespace desk
