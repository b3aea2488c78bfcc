// Decoding the card on the encoder through the library: its type, and a
// guest card's lock number and check-out time.
#include <optional>
#include <string>
#include <string_view>

#include "cards/card_data.h"
#include "cards/card_operations.h"
#include "platform/typed_number.h"

namespace cards {

using platform::kDefaultReportCaption;
using platform::ReportIcon;

// Decodes what edt_CardData holds rather than the buffer directly, so the fresh read has to be put
// in the box first. Without that step CardDataForLibrary would hand over whatever the box showed
// before.
void CardOperations::ShowCardType() {
  if (!ReadCardAndCheck()) return;
  ShowCardDataInWindow();
  const cardlib::CardTypeResult result =
      library_.GetCardTypeByCardDataStr(CardDataForLibrary());
  // Tested ahead of the status: when the call was not made, there is no answer from the library to
  // report.
  if (!result.called) {
    ReportNotCalled("卡数据", "GetCardTypeByCardDataStr");
    return;
  }
  if (result.status != QUABEL_OK) {
    reports_.Show("卡数据串无效：" + platform::DecimalText(result.status),
                  kDefaultReportCaption, ReportIcon::kWarning);
    return;
  }
  // A code outside the table shows nothing at all.
  if (const auto name = CardTypeName(result.code)) {
    reports_.Show(*name, kDefaultReportCaption, ReportIcon::kInformation);
  }
}

void CardOperations::ShowGuestLockNo() {
  if (!ReadCardAndCheck()) return;
  ShowCardDataInWindow();
  const std::optional<std::string> lock_no =
      DecodeGuestCard(&cardlib::CardLibrary::GetGuestLockNoByCardDataStr,
                      "GetGuestLockNoByCardDataStr");
  // Empty only when DecodeGuestCard has already reported the reason, so a second box here would
  // repeat it. A decoded but empty text still counts as a value and is shown.
  if (!lock_no) return;
  reports_.Show("锁号:\n" + *lock_no, kDefaultReportCaption,
                ReportIcon::kInformation);
}

void CardOperations::ShowGuestCheckout() {
  if (!ReadCardAndCheck()) return;
  ShowCardDataInWindow();
  if (!IsGuestCard(CardDataText())) {
    // Decided here from the card itself; the library is not asked.
    reports_.Show("不是客人卡\n" + CardDataText(), kDefaultReportCaption,
                  ReportIcon::kWarning);
    return;
  }
  const std::optional<std::string> checkout =
      DecodeGuestCard(&cardlib::CardLibrary::GetGuestETimeByCardDataStr,
                      "GetGuestETimeByCardDataStr");
  if (!checkout) return;
  // Views the string inside `checkout`, which outlives every use below. The fields are cut by
  // position: "2405011230" gives 24年05月01日  12:30, and a shorter text leaves the later fields
  // short or empty.
  const std::string_view t = *checkout;
  std::string text = "离店时间:\n";
  text.append(t).append("\n");
  text.append(Field(t, 1, 2)).append("年");
  text.append(Field(t, 3, 4)).append("月");
  text.append(Field(t, 5, 6)).append("日  ");
  text.append(Field(t, 7, 8)).append(":");
  text.append(Field(t, 9, 10));
  reports_.Show(text, kDefaultReportCaption, ReportIcon::kInformation);
}

// Both guest decoders share this path, with `decode` choosing the member function and `function`
// serving only as its name in the not-called report. The hotel number comes from the window, not
// from the card.
std::optional<std::string> CardOperations::DecodeGuestCard(
    GuestDecoder decode, std::string_view function) {
  const std::int32_t co_id = platform::TypedNumberOrZero(window_.CoIdText());
  const cardlib::TextResult result =
      (library_.*decode)(co_id, CardDataForLibrary());
  if (!result.called) {
    ReportNotCalled("卡数据", function);
    return std::nullopt;
  }
  if (result.status != QUABEL_OK) {
    ReportGuestDecodeFailure(result.status);
    return std::nullopt;
  }
  return result.text;
}

void CardOperations::ReportGuestDecodeFailure(std::int32_t status) {
  std::string text;
  // Each text ends in a line break, so the card data added below starts on its own line. Only the
  // unrecognised case shows the number itself.
  switch (cardlib::ClassifyGuestDecode(status)) {
    case cardlib::GuestDecodeOutcome::kInvalidCardData:
      text = "卡数据串无效\n";
      break;
    case cardlib::GuestDecodeOutcome::kCardOfOtherHotel:
      text = "非本酒店卡\n";
      break;
    case cardlib::GuestDecodeOutcome::kNotGuestCard:
      text = "不是客人卡\n";
      break;
    case cardlib::GuestDecodeOutcome::kDecoded:  // not a failure: never here
    case cardlib::GuestDecodeOutcome::kUnrecognised:
      text = "未知返回值\n" + platform::DecimalText(status) + "\n";
      break;
  }
  // The card data is that of the last read, not the box's current text.
  reports_.Show(text + CardDataText(), kDefaultReportCaption,
                ReportIcon::kWarning);
}

}  // namespace cards
