// The little JSON our tools write, by hand: strings that are always valid
// JSON whatever bytes they were made from, members in the order written and
// escapes in one fixed form, so a line is the same bytes wherever it is made.
#ifndef TRACE_JSON_WRITER_H_
#define TRACE_JSON_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace trace {

// Appends `text` as a JSON string, quotes included. Valid UTF-8 stays as it
// is; quotes, backslashes and control characters are escaped; every byte
// that does not belong to a valid UTF-8 sequence becomes \ufffd, so the
// result is valid JSON for any input.
void AppendJsonString(std::string& out, std::string_view text);

// "41350A": each byte as two upper-case hexadecimal digits, no separator.
std::string CompactHex(std::string_view bytes);

// Writes one JSON object, member by member, into a string.
class JsonObject {
 public:
  explicit JsonObject(std::string& out) : out_(out) { out_ += '{'; }
  JsonObject(const JsonObject&) = delete;
  JsonObject& operator=(const JsonObject&) = delete;
  ~JsonObject() { out_ += '}'; }

  // Starts the member `key`; its value is appended to the string returned.
  std::string& Key(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    AppendJsonString(out_, key);
    out_ += ':';
    return out_;
  }
  void String(std::string_view key, std::string_view value) {
    AppendJsonString(Key(key), value);
  }
  void Number(std::string_view key, std::int64_t value) {
    Key(key) += std::to_string(value);
  }
  void Bool(std::string_view key, bool value) {
    Key(key) += value ? "true" : "false";
  }
  void Null(std::string_view key) { Key(key) += "null"; }
  void Line(std::optional<std::size_t> line) {
    if (line) Number("line", static_cast<std::int64_t>(*line));
  }

 private:
  std::string& out_;
  bool first_ = true;
};

}  // namespace trace

#endif  // TRACE_JSON_WRITER_H_
