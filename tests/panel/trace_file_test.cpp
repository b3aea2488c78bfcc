/*
 * Saves traces into a scratch folder and reads the bytes back, checking both outcomes of
 * SaveTrace: nullopt on success, the system's reason on failure.
 */
#include "panel/trace_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/fixtures/scratch_folder.h"

namespace panel {
namespace {

namespace fs = std::filesystem;

class TraceFileTest : public testing::Test {
 protected:
  static std::string Read(const fs::path& path) {
    // Binary mode keeps line breaks as they were written, so a translated or doubled one shows up
    // in the comparison.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }

  fakes::ScratchFolder scratch_;
  // Must stay declared after scratch_, because members are initialised in declaration order.
  const fs::path& folder_ = scratch_.path();
};

TEST_F(TraceFileTest, WritesTheTraceAsUtf8WithAFinalLineBreak) {
  const fs::path path = folder_ / "调用记录.txt";
  const std::string trace =
      "09:15:42.007  ReadCard = 0  (success)  port=1\n"
      "    cardHexStr -> \"01\"";
  EXPECT_EQ(SaveTrace(path, trace), std::nullopt);
  EXPECT_EQ(Read(path), trace + "\n");

  // Saving again replaces what was there.
  EXPECT_EQ(SaveTrace(path, "短\n"), std::nullopt);
  // A text that already ends in a line break gets no second one.
  EXPECT_EQ(Read(path), "短\n");
}

TEST_F(TraceFileTest, AFileThatCannotBeWrittenSaysWhy) {
  // The parent folder does not exist, so the save has to fail with ENOENT.
  const fs::path path = folder_ / "no such folder" / "trace.txt";
  const std::optional<std::string> failed = SaveTrace(path, "x");
  ASSERT_TRUE(failed.has_value());
  EXPECT_EQ(*failed,
            std::error_code(ENOENT, std::generic_category()).message());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(SaveFailedText(path, *failed),
            "调用记录没有保存[The trace was not saved]：\n" + path.string() +
                "\n" + *failed);
}

}  // namespace
}  // namespace panel
