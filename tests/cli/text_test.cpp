// The command line's own text handling: a script line's words, JSON
// strings from any bytes, and the checker the JSON tests rely on.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cli/script.h"
#include "tests/cli/json_checker.h"
#include "trace/json_writer.h"

namespace cli {
namespace {

using trace::AppendJsonString;
using trace::CompactHex;
using Words = std::vector<std::string>;

// A successful split gives the list of words and a failed one gives an error text, so the
// variant's type tells the outcome. An empty line or a comment alone is a success with no words.
TEST(SplitWordsTest, SplitsAtBlanksAndKeepsQuotedText) {
  // Quotes join onto the text around them, so 'it''s' is the single word its. A backslash escapes
  // inside double quotes but stays literal inside single ones, and # opens a comment only at the
  // start of a word: LockNo=#1 keeps it.
  const std::vector<std::pair<std::string, Words>> rows = {
      {"read", {"read"}},
      {"  guest\tcoID=1   LockNo=A  ", {"guest", "coID=1", "LockNo=A"}},
      {"guest LockNo=\"A 1\"", {"guest", "LockNo=A 1"}},
      {"a 'b \"c' \"d\\\"e\\\\f\"", {"a", "b \"c", "d\"e\\f"}},
      {"'it''s'", {"its"}},
      {"x=\"\" y=''", {"x=", "y="}},
      {"read # the card", {"read"}},
      {"# all comment", {}},
      {"LockNo=#1 x='#'", {"LockNo=#1", "x=#"}},
      {"'\\n'", {"\\n"}},
      {"", {}},
  };
  for (const auto& [line, words] : rows) {
    const auto split = SplitWords(line);
    ASSERT_TRUE(std::holds_alternative<Words>(split)) << line;
    EXPECT_EQ(std::get<Words>(split), words) << line;
  }
}

TEST(SplitWordsTest, RefusesAQuoteLeftOpen) {
  // The last row reads "x\" in the script: its final quote is escaped, so the string is still open
  // at the end of the line.
  for (const std::string line : {"LockNo=\"A", "a 'b", "\"x\\\""}) {
    const auto split = SplitWords(line);
    ASSERT_TRUE(std::holds_alternative<std::string>(split)) << line;
    EXPECT_NE(std::get<std::string>(split).find("is not closed"),
              std::string::npos);
  }
}

TEST(JsonStringTest, EscapesWhatMustBeAndReplacesWhatIsNotUtf8) {
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"A501", R"("A501")"},
      {"锁号", "\"锁号\""},
      {"a\"b\\c/", R"("a\"b\\c/")"},
      {"\n\t\x01\x1F\x7F", R"("\n\u0009\u0001\u001f\u007f")"},
      {std::string("a\0b", 3), R"("a\u0000b")"},
      {"\xFF", R"("\ufffd")"},
      {"\xCB\xF8", R"("\ufffd\ufffd")"},            // GB2312 bytes, not UTF-8
      {"\xC0\x80", R"("\ufffd\ufffd")"},            // overlong NUL
      {"\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},  // a surrogate
      {"\xE9\x94", R"("\ufffd\ufffd")"},            // cut short
      {"\xF4\x90\x80\x80", R"("\ufffd\ufffd\ufffd\ufffd")"},  // past U+10FFFF
      {"😀\xE9", "\"😀\\ufffd\""},
  };
  for (const auto& [text, json] : rows) {
    std::string out;
    AppendJsonString(out, text);
    EXPECT_EQ(out, json);
    EXPECT_TRUE(json_checker::IsJson(out)) << out;
  }
}

TEST(JsonStringTest, EveryByteGivesValidJson) {
  for (int byte = 0; byte < 256; ++byte) {
    // E9 opens a three-byte UTF-8 sequence, so each byte is tried alone and also where a sequence
    // is expected to continue and then breaks off.
    for (const std::string& around : {std::string(), std::string("\xE9")}) {
      std::string out;
      AppendJsonString(out, around + static_cast<char>(byte) + around);
      EXPECT_TRUE(json_checker::IsJson(out)) << byte;
    }
  }
}

TEST(CompactHexTest, TwoUpperCaseDigitsPerByte) {
  EXPECT_EQ(CompactHex(""), "");
  // The length 6 keeps the leading NUL. The literal is split before Az because \xF8A would be read
  // as one hex escape.
  EXPECT_EQ(CompactHex(std::string("\x00\x0A\xCB\xF8"
                                   "Az",
                                   6)),
            "000ACBF8417A");
}

TEST(JsonCheckerTest, TellsJsonFromNearMisses) {
  for (const std::string good :
       {"{}", "[]", "{\"a\":[1,-2.5e3,true,false,null,\"\\u00e9\"]}",
        " {\"锁\" : 0 }\n", "\"\\ud83d\\ude00\""}) {
    EXPECT_TRUE(json_checker::IsJson(good)) << good;
  }
  // Among the near misses are a leading zero, a raw control byte inside a string, an escape JSON
  // does not have, bytes that are not UTF-8, and two values in one text.
  for (const std::string bad :
       {"", "{", "{\"a\":}", "{a:1}", "[1,]", "01", "1.", "\"\x01\"",
        "\"\\x41\"", "\"\xFF\"", "\"\xC0\x80\"", "{} {}", "tru", "\"a"}) {
    EXPECT_FALSE(json_checker::IsJson(bad)) << bad;
  }
}

}  // namespace
}  // namespace cli
