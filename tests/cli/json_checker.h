// A strict JSON checker for the tests: true when `text` is exactly one JSON
// value (RFC 8259) with nothing but white space around it, its strings
// valid UTF-8 with valid escapes.
#ifndef TESTS_CLI_JSON_CHECKER_H_
#define TESTS_CLI_JSON_CHECKER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace json_checker {

// Walks the text once by recursive descent, with one position, `at_`, shared by all the methods.
// Document() asks Value() for the outermost value, Value() picks a branch by the next character,
// and List() calls back into Value() for nested ones. Each step moves `at_` past what it accepted.
// A rule that fails can leave it part way, since nothing backtracks, so a failed value has to end
// the whole check. Document() starts from the current position, so an instance serves one call.
class Checker {
 public:
  explicit Checker(std::string_view text) : text_(text) {}

  bool Document() {
    Space();
    if (!Value(0)) return false;
    Space();
    return at_ == text_.size();
  }

 private:
  // The outermost value has depth 0, so 65 nested empty arrays pass and a 66th is refused, which
  // bounds the recursion.
  static constexpr int kMaxDepth = 64;

  bool Eat(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Word(std::string_view word) {
    // substr() cuts the piece short near the end of the text, so `tru` compares unequal instead of
    // being read past its end.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                  text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }
  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return at_ > start;
  }
  bool Number() {
    Eat('-');
    // A leading zero stands alone: of `01` only the 0 is taken, and the 1 left over fails where
    // the end, a comma or a bracket is expected.
    if (!Eat('0') && !Digits()) return false;
    if (Eat('.') && !Digits()) return false;
    if (Eat('e') || Eat('E')) {
      if (!Eat('+')) Eat('-');
      if (!Digits()) return false;
    }
    return true;
  }
  bool Hex4() {
    for (int i = 0; i < 4; ++i, ++at_) {
      if (at_ >= text_.size()) return false;
      const char c = text_[at_];
      if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') ||
            (c >= 'A' && c <= 'F'))) {
        return false;
      }
    }
    return true;
  }
  // One UTF-8 character at `at_`, of more than one byte: decoded, then
  // held against the shortest form, the surrogates and the last code point.
  bool Utf8() {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(
          static_cast<unsigned char>(text_[at_ + i]));
    };
    const std::uint32_t lead = byte(0);
    const std::size_t length = lead >= 0xF8   ? 0
                               : lead >= 0xF0 ? 4
                               : lead >= 0xE0 ? 3
                               : lead >= 0xC0 ? 2
                                              : 0;
    if (length == 0 || at_ + length > text_.size()) return false;
    // Keeps the lead byte's payload bits. For E9 94 81 the length is 3 and the mask 0x0F, giving
    // 9; the next bytes make it 0x254, then 0x9501.
    std::uint32_t code = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
      if ((byte(i) & 0xC0) != 0x80) return false;
      code = (code << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length: the smallest code point that needs that many bytes. C0 AF decodes to
    // 0x2F, below 0x80, and is refused.
    constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    at_ += length;
    return true;
  }
  bool String() {
    if (!Eat('"')) return false;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ++at_;
        if (Eat('u')) {
          if (!Hex4()) return false;
        } else if (at_ < text_.size() &&
                   std::string_view("\"\\/bfnrt").find(text_[at_]) !=
                       std::string_view::npos) {
          ++at_;
        } else {
          return false;
        }
      } else if (c < 0x80) {
        ++at_;
      } else if (!Utf8()) {
        return false;
      }
    }
    return false;
  }
  template <typename Member>
  bool List(char close, int depth, Member member) {
    Space();
    if (Eat(close)) return true;
    // A comma obliges another member, so `[1,]` fails: the member meets the bracket.
    do {
      Space();
      if (!member(depth)) return false;
      Space();
    } while (Eat(','));
    return Eat(close);
  }
  bool Value(int depth) {
    if (depth > kMaxDepth || at_ >= text_.size()) return false;
    switch (text_[at_]) {
      case '{':
        ++at_;
        return List('}', depth, [this](int d) {
          if (!String()) return false;
          Space();
          if (!Eat(':')) return false;
          Space();
          return Value(d + 1);
        });
      case '[':
        ++at_;
        return List(']', depth, [this](int d) { return Value(d + 1); });
      case '"':
        return String();
      case 't':
        return Word("true");
      case 'f':
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return Number();
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

inline bool IsJson(std::string_view text) { return Checker(text).Document(); }

}  // namespace json_checker

#endif  // TESTS_CLI_JSON_CHECKER_H_
