// The faulty library. One fault at a time, set through FaultyQuabel_SetFault;
// the tests that load it run one at a time, so plain globals do.
#include "tests/faulty/faulty_library.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "abi/quabel_calls.h"

namespace {

int fault = FAULTY_QUABEL_NONE;
int fault_status = 0;
std::string last_card_data;

// A guest card of hotel 74738 (9-14 "01A3F2"), serial 61234567, M1 chip.
constexpr std::string_view kGoodCard =
    "0000010001A3F20000000000612345670000000000000000000000000000000000000000"
    "00000400AABBCCDD00000000";
// "发卡器写卡完成" in GB2312.
constexpr std::string_view kGoodCardText =
    "\xB7\xA2\xBF\xA8\xC6\xF7\xD0\xB4\xBF\xA8\xCD\xEA\xB3\xC9";
constexpr std::string_view kLockNo = "01020A";
constexpr std::string_view kCheckout = "2501251234";
constexpr std::string_view kVersion = "Faulty V0.1";
// GB2312 for "模拟", then bytes with no character: 0xFF never leads one,
// 0x80 stands alone (code page 936's euro sign), and 0xB0 wants a trail byte
// where the NUL follows.
constexpr std::string_view kNotGb2312 = "\xC4\xA3\xC4\xE2\xFF\x80\xFF\xB0";

// Repeats `pattern` over all of buf[0..size): no NUL is left.
void FillWithout(char* buf, std::size_t size, std::string_view pattern) {
  for (std::size_t i = 0; i < size; ++i) buf[i] = pattern[i % pattern.size()];
}

// Writes `text` and its NUL, then the bytes behind the buffer as the fault
// asks.
void Put(char* buf, std::size_t size, std::string_view text) {
  if (fault == FAULTY_QUABEL_UNTERMINATED) {
    FillWithout(buf, size, text);
    return;
  }
  std::size_t n = text.size() < size ? text.size() : size - 1;
  std::memcpy(buf, text.data(), n);
  buf[n] = '\0';
  if (fault == FAULTY_QUABEL_OVERRUN) {
    std::memset(buf + size, 'Z', FAULTY_QUABEL_OVERRUN_BYTES);
  }
}

// A text output: a fault of its own replaces the text with junk.
void PutText(char* buf, std::size_t size, std::string_view text) {
  Put(buf, size, fault == FAULTY_QUABEL_NOT_GB2312 ? kNotGb2312 : text);
}

int Status() {
  if (fault == FAULTY_QUABEL_STATUS_EVERYWHERE ||
      fault == FAULTY_QUABEL_STATUS_AFTER_READ) {
    return fault_status;
  }
  return 0;
}

// 128 bytes from a fixed xorshift sequence, never NUL, with "01" at 5-6.
// The first four are printable ASCII so that "01" really is characters 5-6
// and not swallowed into a two-byte character.
void PutJunkCard(char* buf) {
  unsigned state = 0x9E3779B9u;
  for (std::size_t i = 0; i < 128; ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    buf[i] = i < 4 ? static_cast<char>('!' + state % 94)
                   : static_cast<char>(1 + state % 255);
  }
  buf[4] = '0';
  buf[5] = '1';
  buf[128] = '\0';
}

int ReadCard(char* buf) {
  if (fault == FAULTY_QUABEL_JUNK_CARD) {
    PutJunkCard(buf);
    return 0;
  }
  if (fault == FAULTY_QUABEL_NOT_GB2312) {
    // The card stays readable up to the junk, so the handlers go on.
    std::string card(kGoodCard);
    card.append(kNotGb2312);
    Put(buf, QUABEL_CARD_DATA_BUFFER_SIZE, card);
    return 0;
  }
  Put(buf, QUABEL_CARD_DATA_BUFFER_SIZE, kGoodCard);
  return fault == FAULTY_QUABEL_STATUS_EVERYWHERE ? fault_status : 0;
}

void PutCardType(char* code) {
  switch (fault) {
    case FAULTY_QUABEL_TYPE_FF:
      code[0] = static_cast<char>(0xFF);
      break;
    case FAULTY_QUABEL_TYPE_LOWER_A:
      code[0] = 'a';
      break;
    default:
      // One byte has no terminator to leave out: '6' fills it either way.
      code[0] = '6';
      if (fault == FAULTY_QUABEL_OVERRUN) {
        std::memset(code + 1, 'Z', FAULTY_QUABEL_OVERRUN_BYTES);
      }
      break;
  }
}

// The good text each function leaves; a function without one of its own
// (one added after the nine) leaves the version text.
std::string_view GoodText(quabel::FunctionId function) {
  switch (function) {
    case quabel::FunctionId::GuestCard:
    case quabel::FunctionId::CardErase:
      return kGoodCardText;
    case quabel::FunctionId::GetGuestLockNoByCardDataStr:
      return kLockNo;
    case quabel::FunctionId::GetGuestETimeByCardDataStr:
      return kCheckout;
    default:
      return kVersion;
  }
}

int Answer(quabel::FunctionId function,
           std::span<const quabel::RawArgument> raw) {
  const quabel::Function& described = quabel::Describe(function);
  if (function == quabel::FunctionId::ReadCard) return ReadCard(raw[1].buffer);
  // A decode function keeps the card data string it was given.
  if (const std::optional<std::size_t> card = described.Find("cardHexStr");
      card && described.arguments[*card].input()) {
    last_card_data = raw[*card].text == nullptr ? "" : raw[*card].text;
  }
  for (std::size_t i = 0; i < described.arguments.size(); ++i) {
    const quabel::Argument& argument = described.arguments[i];
    if (argument.input()) continue;
    if (function == quabel::FunctionId::GetCardTypeByCardDataStr) {
      PutCardType(raw[i].buffer);
    } else if (argument.text_output()) {
      PutText(raw[i].buffer, argument.size, GoodText(function));
    } else {
      // Bytes have no terminator to leave out.
      FillWithout(raw[i].buffer, argument.size, kVersion);
      if (fault == FAULTY_QUABEL_OVERRUN) {
        std::memset(raw[i].buffer + argument.size, 'Z',
                    FAULTY_QUABEL_OVERRUN_BYTES);
      }
    }
  }
  return Status();
}

}  // namespace

extern "C" {

QUABEL_API void FaultyQuabel_SetFault(int new_fault, int status) {
  fault = new_fault;
  fault_status = status;
  last_card_data.clear();
}

QUABEL_API int FaultyQuabel_LastCardData(char* buf, int size) {
  if (buf != nullptr && size > 0) {
    const std::size_t n =
        std::min(last_card_data.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buf, last_card_data.data(), n);
    buf[n] = '\0';
  }
  return static_cast<int>(last_card_data.size());
}

// The nine, and any function after them, from the calls' list.
#define FAULTY_EXPORT(name)                                              \
  QUABEL_API int QUABEL_CALL name QUABEL_PARAMETERS(name) {              \
    return Answer(quabel::FunctionId::name, QUABEL_RAW_ARGUMENTS(name)); \
  }
QUABEL_FUNCTIONS(FAULTY_EXPORT)
#undef FAULTY_EXPORT

}  // extern "C"
