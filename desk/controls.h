// The simulator's control functions as they cross the channel, taken from
// their C signatures alone, so that a new control function needs no code
// here: an int is a number, a const char* a text, and a char* an output
// buffer whose size is the int that follows it.
#ifndef DESK_CONTROLS_H_
#define DESK_CONTROLS_H_

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "desk/protocol.h"

namespace desk {

// One argument of a control function as its caller passed it.
using ControlArgument = std::variant<int, const char*, char*>;

// The Control message for calling `name` with `arguments`. A buffer's size
// is held to kMaxValueBytes, in the message and in the size after it.
Message PackControl(std::string_view name,
                    std::span<const ControlArgument> arguments);

// Copies the outputs of `reply` into the caller's buffers among
// `arguments`, never past their sizes; false when the reply does not fit
// the request.
bool UnpackControlReply(const Message& reply,
                        std::span<const ControlArgument> arguments);

// The arguments a host passes for `request`, which must have the kinds of
// `parameters` (one per parameter, as ControlArgument's index), with room
// for every output in `storage`; none when the request does not fit.
std::optional<std::vector<ControlArgument>> UnpackControl(
    const Message& request, std::span<const std::size_t> parameters,
    std::vector<std::string>& storage);

// The reply to a control whose outputs lie in `storage`.
Message ControlReply(int result, const std::vector<std::string>& storage);

// The kinds of the parameters P..., as UnpackControl takes them.
template <typename... P>
constexpr std::array<std::size_t, sizeof...(P)> ControlParameters() {
  static_assert(((std::is_same_v<P, int> || std::is_same_v<P, const char*> ||
                  std::is_same_v<P, char*>)&&...),
                "a control function takes int, const char* and char* only");
  return {ControlArgument(P{}).index()...};
}

// Serves one control function of `Target`, the member `function`, for
// `request`; none when the request does not fit its parameters.
template <auto function, typename Target>
std::optional<Message> ServeControl(Target& target, const Message& request) {
  return [&]<typename R, typename... P>(
             R (Target::*)(P...)) -> std::optional<Message> {
    static constexpr auto kParameters = ControlParameters<P...>();
    std::vector<std::string> storage;
    std::optional<std::vector<ControlArgument>> arguments =
        UnpackControl(request, kParameters, storage);
    if (!arguments) return std::nullopt;
    const auto call = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (target.*function)(std::get<P>((*arguments)[I])...);
    };
    if constexpr (std::is_void_v<R>) {
      call(std::index_sequence_for<P...>());
      return ControlReply(0, storage);
    } else {
      return ControlReply(call(std::index_sequence_for<P...>()), storage);
    }
  }(function);
}

}  // namespace desk

#endif  // DESK_CONTROLS_H_
