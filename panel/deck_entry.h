// How a card of the simulated encoder's deck is listed: the name the deck
// gave it, which stops being true once the card is written or erased, and
// what the card is now, read from its current card data.
#ifndef PANEL_DECK_ENTRY_H_
#define PANEL_DECK_ENTRY_H_

#include <string>
#include <string_view>

namespace panel {

// What `card_data` says the card is: its card type and issue serial, e.g.
// "空白卡 FFFFFFFF"; a type code outside the table is shown as the code.
std::string CardNow(std::string_view card_data);

// "<deck name>  现为[now]：<CardNow>", UTF-8.
std::string DeckEntryText(std::string_view deck_name,
                          std::string_view card_data);

}  // namespace panel

#endif  // PANEL_DECK_ENTRY_H_
