// The little JSON the command line writes, by hand: strings that are always
// valid JSON, whatever bytes they were made from.
#ifndef CLI_JSON_H_
#define CLI_JSON_H_

#include <string>
#include <string_view>

namespace cli {

// Appends `text` as a JSON string, quotes included. Valid UTF-8 stays as it
// is; quotes, backslashes and control characters are escaped; every byte
// that does not belong to a valid UTF-8 sequence becomes \ufffd, so the
// result is valid JSON for any input.
void AppendJsonString(std::string& out, std::string_view text);

// "41350A": each byte as two upper-case hexadecimal digits, no separator.
std::string CompactHex(std::string_view bytes);

}  // namespace cli

#endif  // CLI_JSON_H_
