#include "panel/deck_entry.h"

#include <optional>

#include "cards/card_data.h"

namespace panel {

std::string CardNow(std::string_view card_data) {
  if (card_data.empty()) return "无卡数据[no card data]";
  const std::string_view code = cards::CardTypeField(card_data);
  const std::optional<std::string_view> name =
      code.size() == 1 ? cards::CardTypeName(code.front()) : std::nullopt;
  std::string text =
      name ? std::string(*name) : "未知类型[unknown type] " + std::string(code);
  text += ' ';
  text += cards::IssueSerialField(card_data);
  return text;
}

std::string DeckEntryText(std::string_view deck_name,
                          std::string_view card_data) {
  return std::string(deck_name) + "  现为[now]：" + CardNow(card_data);
}

}  // namespace panel
