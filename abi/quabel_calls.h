// The nine functions and their arguments as C++ data, made from the one list
// in quabel.h: what each tool needs to name, pass, record and print a call
// without writing any function out again. Also the raw form of one argument
// and the generic call through a function pointer, for code that holds a
// call's arguments as data (a trace, a command line, a message).
#ifndef ABI_QUABEL_CALLS_H_
#define ABI_QUABEL_CALLS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "abi/quabel.h"

namespace quabel {

enum class ArgumentKind {
  kNumber,  // int, passed in
  kText,    // const char*, a NUL-terminated GB2312 text passed in
  kBuffer,  // char*, a caller-owned buffer the library leaves a text in
  kCode,    // char*, one byte the library writes
};

constexpr bool IsInput(ArgumentKind kind) {
  return kind == ArgumentKind::kNumber || kind == ArgumentKind::kText;
}

struct Argument {
  std::string_view name;  // as the trace shows it
  ArgumentKind kind;
  std::size_t size = 0;  // bytes of an output; 0 for an input

  constexpr bool input() const { return IsInput(kind); }
};

// One value per function, in the order of the list; the names are the
// library's own.
enum class FunctionId {
#define QUABEL_CALLS_ENUMERATOR(name) name,
  QUABEL_FUNCTIONS(QUABEL_CALLS_ENUMERATOR)
#undef QUABEL_CALLS_ENUMERATOR
};

namespace arguments {
#define QUABEL_CALLS_NUMBER(name) \
  Argument { #name, ArgumentKind::kNumber }
#define QUABEL_CALLS_TEXT(name) \
  Argument { #name, ArgumentKind::kText }
#define QUABEL_CALLS_BUFFER(name, size) \
  Argument { #name, ArgumentKind::kBuffer, size }
#define QUABEL_CALLS_CODE(name) \
  Argument { #name, ArgumentKind::kCode, 1 }
#define QUABEL_CALLS_ARGUMENTS(name)                                 \
  inline constexpr Argument name[] = {                               \
      QUABEL_ARGUMENTS(name, QUABEL_CALLS_NUMBER, QUABEL_CALLS_TEXT, \
                       QUABEL_CALLS_BUFFER, QUABEL_CALLS_CODE)};
QUABEL_FUNCTIONS(QUABEL_CALLS_ARGUMENTS)
#undef QUABEL_CALLS_ARGUMENTS
#undef QUABEL_CALLS_CODE
#undef QUABEL_CALLS_BUFFER
#undef QUABEL_CALLS_TEXT
#undef QUABEL_CALLS_NUMBER
}  // namespace arguments

struct Function {
  FunctionId id;
  std::string_view name;
  std::span<const Argument> arguments;

  // The argument called `argument_name`, if the function has one.
  constexpr std::optional<std::size_t> Find(
      std::string_view argument_name) const {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      if (arguments[i].name == argument_name) return i;
    }
    return std::nullopt;
  }
  constexpr std::size_t InputCount() const {
    std::size_t n = 0;
    for (const Argument& argument : arguments) n += argument.input() ? 1 : 0;
    return n;
  }
};

inline constexpr std::array kFunctions = {
#define QUABEL_CALLS_FUNCTION(name) \
  Function{FunctionId::name, #name, arguments::name},
    QUABEL_FUNCTIONS(QUABEL_CALLS_FUNCTION)
#undef QUABEL_CALLS_FUNCTION
};
inline constexpr std::size_t kFunctionCount = kFunctions.size();

constexpr const Function& Describe(FunctionId id) {
  return kFunctions[static_cast<std::size_t>(id)];
}

// Exact, as the library exports it.
constexpr std::optional<FunctionId> FindFunction(std::string_view name) {
  for (const Function& function : kFunctions) {
    if (function.name == name) return function.id;
  }
  return std::nullopt;
}

// The description follows the list's order, and each function's names are
// its own: a duplicate name would make a trace ambiguous.
consteval bool DescriptionIsSound() {
  for (std::size_t i = 0; i < kFunctionCount; ++i) {
    if (static_cast<std::size_t>(kFunctions[i].id) != i) return false;
    const auto& args = kFunctions[i].arguments;
    for (std::size_t a = 0; a < args.size(); ++a) {
      if (args[a].input() != (args[a].size == 0)) return false;
      for (std::size_t b = a + 1; b < args.size(); ++b) {
        if (args[a].name == args[b].name) return false;
      }
    }
  }
  return true;
}
static_assert(DescriptionIsSound());

// One argument in the form it crosses the C interface.
struct RawArgument {
  std::int32_t number = 0;     // kNumber
  const char* text = nullptr;  // kText
  char* buffer = nullptr;      // kBuffer, kCode
};

constexpr RawArgument Raw(std::int32_t number) { return {number, {}, {}}; }
constexpr RawArgument Raw(const char* text) { return {0, text, {}}; }
constexpr RawArgument Raw(char* buffer) { return {0, {}, buffer}; }

// The raw arguments of a call to `name` made with the C parameters of the
// same names in scope: for code that receives a call (a forwarding export,
// a test double) and holds it as data.
#define QUABEL_RAW_ONE(name) ::quabel::Raw(name)
#define QUABEL_RAW_SIZED(name, size) ::quabel::Raw(name)
#define QUABEL_RAW_ARGUMENTS(name)                                           \
  std::array {                                                               \
    QUABEL_ARGUMENTS(name, QUABEL_RAW_ONE, QUABEL_RAW_ONE, QUABEL_RAW_SIZED, \
                     QUABEL_RAW_ONE)                                         \
  }

namespace detail {

template <ArgumentKind kind>
constexpr auto Pick(const RawArgument& raw) {
  if constexpr (kind == ArgumentKind::kNumber) {
    return static_cast<int>(raw.number);
  } else if constexpr (kind == ArgumentKind::kText) {
    return raw.text;
  } else {
    return raw.buffer;
  }
}

template <FunctionId id, typename Fn, std::size_t... I>
int CallWith(Fn fn, std::span<const RawArgument> raw,
             std::index_sequence<I...> /*indices*/) {
  return fn(Pick<Describe(id).arguments[I].kind>(raw[I])...);
}

}  // namespace detail

// Calls `fn`, the function `id`, with `raw` (one per argument, in order).
// The argument kinds come from the description, so no calling convention or
// parameter type is deduced here.
template <FunctionId id, typename Fn>
int CallRaw(Fn fn, std::span<const RawArgument> raw) {
  return detail::CallWith<id>(
      fn, raw, std::make_index_sequence<Describe(id).arguments.size()>());
}

}  // namespace quabel

#endif  // ABI_QUABEL_CALLS_H_
