// Whatever a broken library hands back, every call is one line of valid
// JSON and the text output holds together: the faulty library's every
// fault through all nine commands.
#include "tests/faulty/faulty_library.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "cardlib/library_loader.h"
#include "cli/program.h"
#include "tests/cli/json_checker.h"
#include "tests/fixtures/build_paths.h"

namespace cli {
namespace {

constexpr char kEveryCommand[] =
    "open\n"
    "beep\n"
    "read\n"
    "guest coID=74565 eTime=2612271200 LockNo=0315\n"
    "erase coID=74565\n"
    "type\n"
    "lock-no coID=74565\n"
    "checkout coID=74565\n"
    "version\n";

// Valid UTF-8 throughout: the checker's strings must be.
bool IsUtf8(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  return json_checker::IsJson(quoted + "\"");
}

struct FaultCase {
  const char* name;
  int fault;
  int status;
  const char* expected;  // somewhere in the JSON
};

void PrintTo(const FaultCase& row, std::ostream* os) { *os << row.name; }

class FaultyLibraryTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  void SetUp() override {
    cardlib::LoadResult result =
        cardlib::LoadCardLibrary(build_paths::kFaultyLibrary);
    ASSERT_TRUE(result.library) << result.error->Message();
    library_ = std::move(result.library);
    set_fault_ = reinterpret_cast<FaultyQuabel_SetFault_fn>(
        library_->FindSymbol("FaultyQuabel_SetFault"));
    ASSERT_NE(set_fault_, nullptr);
  }
  void TearDown() override {
    if (set_fault_ != nullptr) set_fault_(FAULTY_QUABEL_NONE, 0);
  }

  // Runs every command once, going on after failures.
  std::string Run(const std::string& format) {
    std::string out;
    const System system{
        [this](const std::string&) -> std::variant<Library, std::string> {
          return Library{library_->table(), std::nullopt, library_->path()};
        },
        [](const std::string&) -> ScriptText {
          return {kEveryCommand, {}};
        },
        [&out](std::string_view text) { out += text; },
        [](std::string_view) {}};
    std::vector<std::string> args = {"--keep-going", "--script", "all"};
    if (!format.empty()) args.push_back(format);
    const int status = RunQuabel(args, system);
    EXPECT_TRUE(status == kExitSuccess || status == kExitCallFailed) << status;
    return out;
  }

  std::unique_ptr<cardlib::LoadedLibrary> library_;
  FaultyQuabel_SetFault_fn set_fault_ = nullptr;
};

TEST_P(FaultyLibraryTest, EveryCallIsOneLineOfValidJson) {
  set_fault_(GetParam().fault, GetParam().status);
  const std::string out = Run("--json");
  std::size_t lines = 0;
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "the last line ends in a line break";
    const std::string line = out.substr(start, end - start);
    EXPECT_TRUE(json_checker::IsJson(line)) << line;
    EXPECT_EQ(line.front(), '{');
    start = end + 1;
    ++lines;
  }
  // The nine, and a read before each of the three decodes unless the
  // read itself failed.
  EXPECT_GE(lines, 9U);
  EXPECT_NE(out.find(GetParam().expected), std::string::npos) << out;

  // The text form of the same calls says as much.
  const std::string text = Run("");
  EXPECT_NE(text.find("GetDLLVersion"), std::string::npos);
  EXPECT_TRUE(IsUtf8(text)) << text;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyLibraryTest,
    ::testing::Values(
        FaultCase{"None", FAULTY_QUABEL_NONE, 0, "\"status\":0"},
        FaultCase{"Unterminated", FAULTY_QUABEL_UNTERMINATED, 0,
                  "\"terminated\":false"},
        FaultCase{"NotGb2312", FAULTY_QUABEL_NOT_GB2312, 0, "FF"},
        FaultCase{"TypeFF", FAULTY_QUABEL_TYPE_FF, 0,
                  "\"decoded\":{\"cardType\":\"\\\\xFF\"}"},
        FaultCase{"TypeLowerA", FAULTY_QUABEL_TYPE_LOWER_A, 0,
                  "\"decoded\":{\"cardType\":\"a\"}"},
        FaultCase{"StatusEverywhere", FAULTY_QUABEL_STATUS_EVERYWHERE, -7,
                  "\"status\":-7"},
        FaultCase{"StatusAfterRead", FAULTY_QUABEL_STATUS_AFTER_READ, 3,
                  "\"function\":\"GetDLLVersion\",\"args\":{},"
                  "\"called\":true,\"status\":3"},
        // The junk's first bytes, "xe+V01", read back as the card.
        FaultCase{"JunkCard", FAULTY_QUABEL_JUNK_CARD, 0,
                  "\"hex\":\"78652B563031"},
        FaultCase{"Overrun", FAULTY_QUABEL_OVERRUN, 0, "\"overran\":true"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cli
