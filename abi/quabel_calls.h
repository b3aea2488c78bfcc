// The nine functions and their arguments as C++ data, made from the one list
// in quabel.h: what each tool needs to name, pass, record and print a call
// without writing any function out again. Also the raw form of one argument
// and the generic call through a function pointer, for code that holds a
// call's arguments as data (a trace, a command line, a message).
#ifndef ABI_QUABEL_CALLS_H_
#define ABI_QUABEL_CALLS_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "abi/quabel.h"
#include "abi/quabel_sim.h"

namespace quabel {

// What an argument's value does: the library reads it, or writes it into a
// buffer the caller owns.
enum class Direction { kIn, kOut };
// What it holds: a number; a text, up to its first NUL and never past its
// buffer; or bytes, every byte of its buffer, NUL included.
enum class Content { kNumber, kText, kBytes };

// A kind of argument is its properties and nothing else, so code asks what
// an argument does rather than which kind it is, and a further kind in
// quabel.h needs no code of its own.
struct ArgumentKind {
  Direction direction;
  Content content;

  constexpr bool operator==(const ArgumentKind&) const = default;

  // The kinds of quabel.h, by their names there.
  static const ArgumentKind kNumber;
  static const ArgumentKind kText;
  static const ArgumentKind kBuffer;
  static const ArgumentKind kCode;
};

#define QUABEL_CALLS_KIND(type, direction, content) \
  ArgumentKind { Direction::k##direction, Content::k##content }
inline constexpr ArgumentKind ArgumentKind::kNumber =
    QUABEL_KIND_NUMBER(QUABEL_CALLS_KIND);
inline constexpr ArgumentKind ArgumentKind::kText =
    QUABEL_KIND_TEXT(QUABEL_CALLS_KIND);
inline constexpr ArgumentKind ArgumentKind::kBuffer =
    QUABEL_KIND_BUFFER(QUABEL_CALLS_KIND);
inline constexpr ArgumentKind ArgumentKind::kCode =
    QUABEL_KIND_CODE(QUABEL_CALLS_KIND);

constexpr bool IsInput(ArgumentKind kind) {
  return kind.direction == Direction::kIn;
}

struct Argument {
  std::string_view name;  // as the trace shows it
  ArgumentKind kind;
  std::size_t size = 0;  // bytes of an output; 0 for an input

  constexpr bool input() const { return IsInput(kind); }
  constexpr bool number() const { return kind.content == Content::kNumber; }
  // An output read as a text, up to its first NUL.
  constexpr bool text_output() const {
    return !input() && kind.content == Content::kText;
  }
};

// One value per function, in the order of the list; the names are the
// library's own.
enum class FunctionId {
#define QUABEL_CALLS_ENUMERATOR(name) name,
  QUABEL_FUNCTIONS(QUABEL_CALLS_ENUMERATOR)
#undef QUABEL_CALLS_ENUMERATOR
};

namespace arguments {
#define QUABEL_CALLS_ARGUMENT(kind, name, size) \
  Argument { #name, QUABEL_KIND_##kind(QUABEL_CALLS_KIND), size }
#define QUABEL_CALLS_ARGUMENTS(name)   \
  inline constexpr Argument name[] = { \
      QUABEL_ARGUMENTS(name, QUABEL_CALLS_ARGUMENT)};
QUABEL_FUNCTIONS(QUABEL_CALLS_ARGUMENTS)
#undef QUABEL_CALLS_ARGUMENTS
#undef QUABEL_CALLS_ARGUMENT
}  // namespace arguments

// A status and what it means.
struct Status {
  int code;
  std::string_view meaning;
};

// Whether a maker's library may lack a function: a library without a
// required one is refused whole; an optional one is bound when present,
// and its button or command says that it is missing when not.
enum class Presence { kRequired, kOptional };

// What a function means beyond its arguments.
struct About {
  std::string_view alias;    // the command line's short name
  std::string_view summary;  // one line of the command line's help
  Presence presence = Presence::kRequired;
  // The statuses the program tells apart from any library, beside 0, and
  // what every other non-zero one means (empty: nothing).
  std::span<const Status> any_library = {};
  std::string_view any_other_status = {};
  // The simulated encoder's own statuses, beside those every function has
  // (kSimulatorEveryFunction) and those of every function with an output
  // (kSimulatorEveryOutput).
  std::span<const Status> simulator = {};
};

// The simulated encoder's meanings, each text once: the README's status
// table says the same, word for word (a test compares them).
namespace simulator_status {
inline constexpr Status kSuccess{QUABEL_OK, "Success"};
inline constexpr Status kReadFailed{
    QUABEL_READ_FAILED,
    "The read failed (the \"read fails\" fault is on); the buffer holds "
    "读卡失败[Read failed] in GB2312"};
inline constexpr Status kInvalidCardData{
    QUABEL_INVALID_CARD_DATA,
    "Not a valid card string (null, wrong length, bad character, bad "
    "checksum)"};
inline constexpr Status kCardOfOtherHotel{
    QUABEL_CARD_OF_OTHER_HOTEL,
    "A card of another hotel (coID does not match)"};
inline constexpr Status kNotGuestCard{
    QUABEL_NOT_GUEST_CARD, "Not a guest card (a blank card included)"};
inline constexpr Status kPortNotOpen{QUABEL_SIM_PORT_NOT_OPEN,
                                     "Port not open (or a port other than 1)"};
inline constexpr Status kNoSuchPort{QUABEL_SIM_NO_SUCH_PORT,
                                    "No such port: only port 1 exists"};
inline constexpr Status kNoCard{QUABEL_SIM_NO_CARD, "No card in the field"};
inline constexpr Status kReadFault{
    QUABEL_SIM_READ_FAULT,
    "The card could not be read (the \"read fails\" fault is on)"};
inline constexpr Status kOtherHotelNotWritten{
    QUABEL_SIM_CARD_OF_OTHER_HOTEL,
    "The card belongs to another hotel; nothing written"};
inline constexpr Status kCardNotWritable{
    QUABEL_SIM_CARD_NOT_WRITABLE,
    "The card is neither blank nor a guest card (e.g. a master card); "
    "nothing written"};
inline constexpr Status kBadHotelId{
    QUABEL_SIM_BAD_HOTEL_ID,
    "coID cannot be stored: negative, above 16728063 (0xFF3FFF), or bit 14 "
    "or 15 set"};
inline constexpr Status kBadLockNumber{
    QUABEL_SIM_BAD_LOCK_NUMBER,
    "Lock number null, empty, longer than 8 characters, or not only ASCII "
    "letters and digits"};
inline constexpr Status kBadIssueTime{
    QUABEL_SIM_BAD_ISSUE_TIME,
    "Issue time null, not exactly ten digits, or not a real date and time"};
inline constexpr Status kBadCheckoutTime{
    QUABEL_SIM_BAD_CHECKOUT_TIME,
    "Check-out time null, not exactly ten digits, or not a real date and "
    "time"};
inline constexpr Status kBadDai{QUABEL_SIM_BAD_DAI, "Dai outside 0-255"};
inline constexpr Status kNoOutputBuffer{
    QUABEL_SIM_NO_OUTPUT_BUFFER,
    "The output pointer is null; nothing was done"};
inline constexpr Status kTextNotEncodable{
    QUABEL_SIM_TEXT_NOT_ENCODABLE,
    "Internal: a text of ours had no GB2312 form"};
inline constexpr Status kNotConnected{
    QUABEL_SIM_NOT_CONNECTED,
    "Encoder not connected: the desk's encoder host is not running, or went "
    "away"};
}  // namespace simulator_status

inline constexpr Status kSimulatorEveryFunction[] = {
    simulator_status::kSuccess, simulator_status::kNotConnected};
inline constexpr Status kSimulatorEveryOutput[] = {
    simulator_status::kNoOutputBuffer};

// What the program relies on from any library, which the guest decode
// functions share.
inline constexpr Status kGuestDecodeStatuses[] = {
    {QUABEL_INVALID_CARD_DATA, "invalid card data"},
    {QUABEL_CARD_OF_OTHER_HOTEL, "card of another hotel"},
    {QUABEL_NOT_GUEST_CARD, "not a guest card"}};

// One entry per function of the list, under its name: a function without
// one does not compile.
// NOLINTBEGIN(readability-identifier-naming)
namespace about {
using namespace simulator_status;
inline constexpr Status kOpenStatuses[] = {kNoSuchPort};
inline constexpr About initializeUSB{.alias = "open",
                                     .summary = "open the encoder's port",
                                     .simulator = kOpenStatuses};
inline constexpr Status kBuzzerStatuses[] = {kPortNotOpen};
inline constexpr About Buzzer{.alias = "beep",
                              .summary = "sound the encoder's buzzer",
                              .simulator = kBuzzerStatuses};
inline constexpr Status kReadStatuses[] = {kReadFailed, kPortNotOpen,
                                           kTextNotEncodable};
inline constexpr Status kReadAnyLibrary[] = {
    {QUABEL_READ_FAILED, "read failure"}};
inline constexpr About ReadCard{
    .alias = "read",
    .summary = "read the card data string of the card on the encoder",
    .any_library = kReadAnyLibrary,
    .simulator = kReadStatuses};
inline constexpr Status kWriteStatuses[] = {
    kPortNotOpen,     kNoCard,     kReadFault,     kOtherHotelNotWritten,
    kCardNotWritable, kBadHotelId, kBadLockNumber, kBadIssueTime,
    kBadCheckoutTime, kBadDai};
inline constexpr About GuestCard{.alias = "guest",
                                 .summary = "write a guest card",
                                 .simulator = kWriteStatuses};
inline constexpr Status kEraseStatuses[] = {kPortNotOpen, kNoCard, kReadFault,
                                            kOtherHotelNotWritten};
inline constexpr About CardErase{.alias = "erase",
                                 .summary = "erase the card on the encoder",
                                 .simulator = kEraseStatuses};
inline constexpr Status kTypeStatuses[] = {kInvalidCardData};
inline constexpr About GetCardTypeByCardDataStr{
    .alias = "type",
    .summary = "decode a card data string's card type",
    .any_other_status = "invalid card data",
    .simulator = kTypeStatuses};
inline constexpr Status kGuestDecodeSimulator[] = {
    kInvalidCardData, kCardOfOtherHotel, kNotGuestCard};
inline constexpr About GetGuestLockNoByCardDataStr{
    .alias = "lock-no",
    .summary = "decode a guest card's lock number",
    .any_library = kGuestDecodeStatuses,
    .any_other_status = "unrecognised",
    .simulator = kGuestDecodeSimulator};
inline constexpr About GetGuestETimeByCardDataStr{
    .alias = "checkout",
    .summary = "decode a guest card's check-out time",
    .any_library = kGuestDecodeStatuses,
    .any_other_status = "unrecognised",
    .simulator = kGuestDecodeSimulator};
inline constexpr Status kVersionStatuses[] = {kTextNotEncodable};
inline constexpr About GetDLLVersion{.alias = "version",
                                     .summary = "the library's version text",
                                     .simulator = kVersionStatuses};
}  // namespace about
// NOLINTEND(readability-identifier-naming)

struct Function {
  FunctionId id;
  std::string_view name;
  std::span<const Argument> arguments;
  About about;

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
  constexpr bool HasOutput() const { return InputCount() < arguments.size(); }
  constexpr bool required() const {
    return about.presence == Presence::kRequired;
  }
};

inline constexpr std::array kFunctions = {
#define QUABEL_CALLS_FUNCTION(name) \
  Function{FunctionId::name, #name, arguments::name, about::name},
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

// What `status` from the function `id` means from any library: 0, those
// it tells apart, and every other non-zero one where the function says;
// nothing where the program cannot tell.
constexpr std::optional<std::string_view> AnyLibraryMeaning(FunctionId id,
                                                            int status) {
  if (status == QUABEL_OK) return "success";
  const About& about = Describe(id).about;
  for (const Status& known : about.any_library) {
    if (known.code == status) return known.meaning;
  }
  if (!about.any_other_status.empty()) return about.any_other_status;
  return std::nullopt;
}

// What the simulated encoder's `status` from the function `id` means; empty
// when it never returns it.
constexpr std::string_view SimulatorMeaning(FunctionId id, int status) {
  const Function& function = Describe(id);
  const auto find = [status](std::span<const Status> statuses) {
    for (const Status& known : statuses) {
      if (known.code == status) return known.meaning;
    }
    return std::string_view();
  };
  std::string_view meaning = find(kSimulatorEveryFunction);
  if (meaning.empty() && function.HasOutput()) {
    meaning = find(kSimulatorEveryOutput);
  }
  return meaning.empty() ? find(function.about.simulator) : meaning;
}

namespace detail {

// Each argument's name is its own (a duplicate would make a trace
// ambiguous), an input has no size and an output one, and numbers are
// passed in.
constexpr bool ArgumentsAreSound(std::span<const Argument> args) {
  for (std::size_t a = 0; a < args.size(); ++a) {
    if (args[a].input() != (args[a].size == 0)) return false;
    if (args[a].number() && !args[a].input()) return false;
    for (std::size_t b = a + 1; b < args.size(); ++b) {
      if (args[a].name == args[b].name) return false;
    }
  }
  return true;
}

constexpr bool Distinct(std::span<const Status> statuses) {
  for (std::size_t a = 0; a < statuses.size(); ++a) {
    for (std::size_t b = a + 1; b < statuses.size(); ++b) {
      if (statuses[a].code == statuses[b].code) return false;
    }
  }
  return true;
}

// No status means two things, and none of the simulated encoder's own is
// hidden by one that every function has.
constexpr bool StatusesAreSound(const Function& function) {
  if (!Distinct(function.about.any_library) ||
      !Distinct(function.about.simulator)) {
    return false;
  }
  return std::ranges::all_of(function.about.simulator, [&](const Status& own) {
    return SimulatorMeaning(function.id, own.code) == own.meaning;
  });
}

}  // namespace detail

// The description follows the list's order, every function's arguments and
// statuses are sound, and each alias names one function.
consteval bool DescriptionIsSound() {
  for (std::size_t i = 0; i < kFunctionCount; ++i) {
    const Function& function = kFunctions[i];
    if (static_cast<std::size_t>(function.id) != i ||
        !detail::ArgumentsAreSound(function.arguments) ||
        !detail::StatusesAreSound(function) || function.about.alias.empty()) {
      return false;
    }
    for (std::size_t j = i + 1; j < kFunctionCount; ++j) {
      if (function.about.alias == kFunctions[j].about.alias) return false;
    }
  }
  return true;
}
static_assert(DescriptionIsSound());

// One argument in the form it crosses the C interface.
struct RawArgument {
  std::int32_t number = 0;     // a number
  const char* text = nullptr;  // a text passed in
  char* buffer = nullptr;      // an output
};

constexpr RawArgument Raw(std::int32_t number) { return {number, {}, {}}; }
constexpr RawArgument Raw(const char* text) { return {0, text, {}}; }
constexpr RawArgument Raw(char* buffer) { return {0, {}, buffer}; }

// The raw arguments of a call to `name` made with the C parameters of the
// same names in scope: for code that receives a call (a forwarding export,
// a test double) and holds it as data.
#define QUABEL_RAW_ONE(kind, name, size) ::quabel::Raw(name)
#define QUABEL_RAW_ARGUMENTS(name) \
  std::array { QUABEL_ARGUMENTS(name, QUABEL_RAW_ONE) }

namespace detail {

template <ArgumentKind kind>
constexpr auto Pick(const RawArgument& raw) {
  if constexpr (kind.content == Content::kNumber) {
    return static_cast<int>(raw.number);
  } else if constexpr (kind.direction == Direction::kIn) {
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
