/*
 * Checks the text that stands for a card in the deck: its name, then the type and serial found in
 * its card string, or a note that it has no data.
 */
#include "panel/deck_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace panel {
namespace {

// A card string long enough to hold the type and serial at 25-32.
std::string CardWithSerial(const std::string& serial) {
  // With an eight-character serial this gives 24 + 8 + 60 = 92 characters, the serial at indexes
  // 24 to 31.
  return std::string(24, '0') + serial + std::string(60, '0');
}

TEST(DeckEntryTest, ShowsTheDeckNameAndWhatTheCardIsNow) {
  struct Row {
    const char* serial;
    const char* now;
  };
  // An unknown type is shown by its character, in the case it came in.
  for (const Row& row :
       {Row{"FFFFFFFF", "空白卡 FFFFFFFF"}, Row{"6000012A", "客人卡 6000012A"},
        Row{"B0000001", "总控卡 B0000001"},
        Row{"e0000001", "未知类型[unknown type] e e0000001"}}) {
    SCOPED_TRACE(row.serial);
    EXPECT_EQ(
        DeckEntryText("开始的宾客卡[Start guest card]",
                      CardWithSerial(row.serial)),
        std::string("开始的宾客卡[Start guest card]  现为[now]：") + row.now);
  }
}

TEST(DeckEntryTest, ACardWithoutDataSaysSo) {
  EXPECT_EQ(CardNow(""), "无卡数据[no card data]");
}

}  // namespace
}  // namespace panel
