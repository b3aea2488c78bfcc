// A stand-in library loaded by name in the loader tests. Built three times:
// whole, without GetGuestETimeByCardDataStr, and with initializeUSB alone,
// to see the loader refuse them. Its exports come from the calls' list, or
// for a build with fewer from TEST_DOUBLE_ROWS, which the build makes from
// that list.
#include <cstring>
#include <span>

#include "abi/quabel_calls.h"

namespace {

using quabel::FunctionId;

// What the tests look for; every other function answers 0 with empty texts.
int Answer(FunctionId function, std::span<const quabel::RawArgument> raw) {
  const quabel::Function& described = quabel::Describe(function);
  for (std::size_t i = 0; i < described.arguments.size(); ++i) {
    if (described.arguments[i].text_output()) raw[i].buffer[0] = '\0';
  }
  switch (function) {
    case FunctionId::initializeUSB:
      return raw[0].number == 1 ? 0 : 3;
    case FunctionId::ReadCard:
      std::strcpy(raw[1].buffer, "00000100");
      return 0;
    case FunctionId::GetCardTypeByCardDataStr:
      *raw[1].buffer = '6';
      return 0;
    case FunctionId::GetGuestLockNoByCardDataStr:
      // Fills every byte of the buffer and leaves no NUL.
      std::memset(raw[2].buffer, 'L', QUABEL_SHORT_BUFFER_SIZE);
      return 0;
    case FunctionId::GetGuestETimeByCardDataStr:
      std::strcpy(raw[2].buffer, "2501251234");
      return 0;
    case FunctionId::GetDLLVersion:
      // Writes eight bytes past the end of its buffer.
      std::memset(raw[0].buffer, 'V', QUABEL_TEXT_BUFFER_SIZE + 8);
      raw[0].buffer[QUABEL_TEXT_BUFFER_SIZE + 7] = '\0';
      return 0;
    default:
      return 0;
  }
}

}  // namespace

extern "C" {

#define TEST_DOUBLE_EXPORT(name)                                         \
  QUABEL_API int QUABEL_CALL name QUABEL_PARAMETERS(name) {              \
    return Answer(quabel::FunctionId::name, QUABEL_RAW_ARGUMENTS(name)); \
  }
#ifdef TEST_DOUBLE_ROWS
TEST_DOUBLE_ROWS
#else
QUABEL_FUNCTIONS(TEST_DOUBLE_EXPORT)
#endif
#undef TEST_DOUBLE_EXPORT
}
