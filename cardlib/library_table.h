// The nine functions of the lock-card library, bound by name at start-up.
#ifndef CARDLIB_LIBRARY_TABLE_H_
#define CARDLIB_LIBRARY_TABLE_H_

#include <array>
#include <string_view>

#include "cardlib/card_library.h"

namespace cardlib {

// Each member is named after the export it binds.
// NOLINTBEGIN(readability-identifier-naming)
struct CardLibraryTable {
  initializeUSB_fn initializeUSB = nullptr;
  Buzzer_fn Buzzer = nullptr;
  ReadCard_fn ReadCard = nullptr;
  GuestCard_fn GuestCard = nullptr;
  CardErase_fn CardErase = nullptr;
  GetCardTypeByCardDataStr_fn GetCardTypeByCardDataStr = nullptr;
  GetGuestLockNoByCardDataStr_fn GetGuestLockNoByCardDataStr = nullptr;
  GetGuestETimeByCardDataStr_fn GetGuestETimeByCardDataStr = nullptr;
  GetDLLVersion_fn GetDLLVersion = nullptr;
};
// NOLINTEND(readability-identifier-naming)

// The exported names, in the order the library documents them.
inline constexpr std::array<std::string_view, 9> kFunctionNames = {
    "initializeUSB",
    "Buzzer",
    "ReadCard",
    "GuestCard",
    "CardErase",
    "GetCardTypeByCardDataStr",
    "GetGuestLockNoByCardDataStr",
    "GetGuestETimeByCardDataStr",
    "GetDLLVersion",
};

}  // namespace cardlib

#endif  // CARDLIB_LIBRARY_TABLE_H_
