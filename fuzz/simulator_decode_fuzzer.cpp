// The simulated encoder's three decode functions take any NUL-terminated
// text and any coID: they must leave their outputs terminated within the
// caller's buffer and never touch a byte behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "abi/quabel.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr std::size_t kGuardSize = 64;
constexpr char kGuardByte = static_cast<char>(0xA5);
// Not NUL, so a function that leaves its buffer alone is noticed.
constexpr char kUnwrittenByte = static_cast<char>(0xCC);

class GuardedOutput {
 public:
  explicit GuardedOutput(std::size_t size)
      : size_(size), storage_(size + kGuardSize, kGuardByte) {
    std::memset(storage_.data(), kUnwrittenByte, size);
  }
  char* data() { return storage_.data(); }
  bool GuardIntact() const {
    for (std::size_t i = size_; i < storage_.size(); ++i) {
      if (storage_[i] != kGuardByte) return false;
    }
    return true;
  }
  bool Terminated() const {
    return std::memchr(storage_.data(), '\0', size_) != nullptr;
  }

 private:
  std::size_t size_;
  std::vector<char> storage_;
};

void CheckDecode(GetGuestLockNoByCardDataStr_fn decode, int co_id,
                 const char* card) {
  GuardedOutput output(QUABEL_SHORT_BUFFER_SIZE);
  const int status = decode(co_id, card, output.data());
  fuzz::Require(output.GuardIntact(), "nothing written past 33 bytes");
  fuzz::Require(output.Terminated(), "the output is terminated within 33");
  fuzz::Require(status >= 0 && status <= 3, "a decode status is 0-3");
  if (status != 0) {
    fuzz::Require(output.data()[0] == '\0', "a failed decode leaves no text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 4) return 0;
  // Four bytes are the coID; the rest, cut at its first NUL, the card.
  std::int32_t co_id = 0;
  std::memcpy(&co_id, data, sizeof co_id);
  const char* rest = reinterpret_cast<const char*>(data) + 4;
  const std::size_t length = strnlen(rest, size - 4);
  // Exactly the text and its NUL, so ASan sees a read past the terminator.
  std::vector<char> text(rest, rest + length);
  text.push_back('\0');
  const char* card = text.data();

  GuardedOutput code(1);
  const int type_status = GetCardTypeByCardDataStr(card, code.data());
  fuzz::Require(code.GuardIntact(), "the card type is one byte");
  fuzz::Require(type_status == 0 || type_status == 1,
                "a card type status is 0 or 1");

  CheckDecode(GetGuestLockNoByCardDataStr, co_id, card);
  CheckDecode(GetGuestETimeByCardDataStr, co_id, card);
  return 0;
}
