#include "simulator/status_meanings.h"

#include <algorithm>
#include <vector>

#include "abi/quabel_calls.h"
#include "abi/quabel_sim.h"

namespace simulator {
namespace {

struct Meaning {
  int status;
  std::vector<std::string_view> functions;
  std::string_view text;
};

constexpr std::string_view NameOf(quabel::FunctionId id) {
  return quabel::Describe(id).name;
}
constexpr std::string_view kOpen = NameOf(quabel::FunctionId::initializeUSB);
constexpr std::string_view kBuzzer = NameOf(quabel::FunctionId::Buzzer);
constexpr std::string_view kRead = NameOf(quabel::FunctionId::ReadCard);
constexpr std::string_view kWrite = NameOf(quabel::FunctionId::GuestCard);
constexpr std::string_view kErase = NameOf(quabel::FunctionId::CardErase);
constexpr std::string_view kType =
    NameOf(quabel::FunctionId::GetCardTypeByCardDataStr);
constexpr std::string_view kLockNo =
    NameOf(quabel::FunctionId::GetGuestLockNoByCardDataStr);
constexpr std::string_view kETime =
    NameOf(quabel::FunctionId::GetGuestETimeByCardDataStr);
constexpr std::string_view kVersion = NameOf(quabel::FunctionId::GetDLLVersion);

// Kept word for word with the README's status table (a test compares them).
const std::vector<Meaning>& Meanings() {
  static const std::vector<Meaning> kMeanings = {
      {QUABEL_OK,
       {kOpen, kBuzzer, kRead, kWrite, kErase, kType, kLockNo, kETime,
        kVersion},
       "Success"},
      {QUABEL_READ_FAILED,
       {kRead},
       "The read failed (the \"read fails\" fault is on); the buffer holds "
       "读卡失败[Read failed] in GB2312"},
      {QUABEL_INVALID_CARD_DATA,
       {kType, kLockNo, kETime},
       "Not a valid card string (null, wrong length, bad character, bad "
       "checksum)"},
      {QUABEL_CARD_OF_OTHER_HOTEL,
       {kLockNo, kETime},
       "A card of another hotel (coID does not match)"},
      {QUABEL_NOT_GUEST_CARD,
       {kLockNo, kETime},
       "Not a guest card (a blank card included)"},
      {QUABEL_SIM_PORT_NOT_OPEN,
       {kBuzzer, kRead, kWrite, kErase},
       "Port not open (or a port other than 1)"},
      {QUABEL_SIM_NO_SUCH_PORT, {kOpen}, "No such port: only port 1 exists"},
      {QUABEL_SIM_NO_CARD, {kWrite, kErase}, "No card in the field"},
      {QUABEL_SIM_READ_FAULT,
       {kWrite, kErase},
       "The card could not be read (the \"read fails\" fault is on)"},
      {QUABEL_SIM_CARD_OF_OTHER_HOTEL,
       {kWrite, kErase},
       "The card belongs to another hotel; nothing written"},
      {QUABEL_SIM_CARD_NOT_WRITABLE,
       {kWrite},
       "The card is neither blank nor a guest card (e.g. a master card); "
       "nothing written"},
      {QUABEL_SIM_BAD_HOTEL_ID,
       {kWrite},
       "coID cannot be stored: negative, above 16728063 (0xFF3FFF), or bit 14 "
       "or 15 set"},
      {QUABEL_SIM_BAD_LOCK_NUMBER,
       {kWrite},
       "Lock number null, empty, longer than 8 characters, or not only ASCII "
       "letters and digits"},
      {QUABEL_SIM_BAD_ISSUE_TIME,
       {kWrite},
       "Issue time null, not exactly ten digits, or not a real date and time"},
      {QUABEL_SIM_BAD_CHECKOUT_TIME,
       {kWrite},
       "Check-out time null, not exactly ten digits, or not a real date and "
       "time"},
      {QUABEL_SIM_BAD_DAI, {kWrite}, "Dai outside 0-255"},
      {QUABEL_SIM_NO_OUTPUT_BUFFER,
       {kRead, kWrite, kErase, kType, kLockNo, kETime, kVersion},
       "The output pointer is null; nothing was done"},
      {QUABEL_SIM_BAD_DECK_INDEX,
       {"QuabelSim_PutCard", "QuabelSim_CardName", "QuabelSim_CardData"},
       "Index outside the deck"},
      {QUABEL_SIM_TEXT_NOT_ENCODABLE,
       {kRead, kVersion},
       "Internal: a text of ours had no GB2312 form"},
      {QUABEL_SIM_NOT_CONNECTED,
       {kOpen, kBuzzer, kRead, kWrite, kErase, kType, kLockNo, kETime,
        kVersion},
       "Encoder not connected: the desk's encoder host is not running, or "
       "went away"},
      {QUABEL_SIM_NO_SUCH_FUNCTION,
       {"QuabelSim_FailNext"},
       "Not one of the nine library functions"},
      {QUABEL_SIM_BAD_CARD_DATA,
       {"QuabelSim_PutData"},
       "Not a card data string of the simulated encoder (length, characters, "
       "checksum)"},
  };
  return kMeanings;
}

}  // namespace

std::string_view StatusMeaning(std::string_view function, int status) {
  for (const Meaning& meaning : Meanings()) {
    if (meaning.status == status &&
        std::find(meaning.functions.begin(), meaning.functions.end(),
                  function) != meaning.functions.end()) {
      return meaning.text;
    }
  }
  return {};
}

}  // namespace simulator
