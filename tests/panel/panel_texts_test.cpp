/*
 * Checks that captions lose their mnemonic marks and that the loaded library is described by its
 * kind and, on a second line, its path.
 */
#include "panel/panel_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

// A doubled "&" stands for a real one and becomes single; a lone "&" at the end is dropped.
TEST(WithoutMnemonicTest, TakesOutTheMarkOnly) {
  const struct {
    std::string_view text;
    std::string_view plain;
  } cases[] = {
      {"保存[&Save]…", "保存[Save]…"},
      {"清除[C&lear]", "清除[Clear]"},
      {"卡数据[Card data]", "卡数据[Card data]"},
      {"A && B", "A & B"},
      {"end&", "end"},
      {"", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(panel::WithoutMnemonic(c.text), c.plain);
  }
}

// The flag picks the simulated encoder or the maker's library; the path is shown unchanged.
TEST(LoadedLibraryTextTest, NamesTheKindAndThePath) {
  EXPECT_EQ(panel::LoadedLibraryText(true, "/opt/demo/libQuabel.so"),
            "已加载的库[Loaded library]：模拟发卡器[Simulated encoder]\n"
            "/opt/demo/libQuabel.so");
  EXPECT_EQ(panel::LoadedLibraryText(false, "C:\\demo\\Quabel.DLL"),
            "已加载的库[Loaded library]：厂家动态库[Maker's library]\n"
            "C:\\demo\\Quabel.DLL");
}

}  // namespace
