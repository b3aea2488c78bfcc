// Writing a guest card and erasing a card.
#include "cards/card_operations.h"
#include "platform/date_time.h"
#include "platform/typed_number.h"

namespace cards {

using platform::kDefaultReportCaption;
using platform::ReportIcon;

void CardOperations::IssueGuestCard() {
  if (!ReadCardAndCheck()) return;
  // The check-out moment is the picked date at the picked time of day; the
  // date picker keeps the merged moment afterwards.
  window_.SetCheckoutDate(platform::WithTimeOfDay(window_.CheckoutDate(),
                                                  window_.CheckoutTimeOfDay()));
  cursor_.SetBusy();
  const std::string lock_no = window_.LockNoText();
  const std::string checkout_time =
      platform::TenDigitDateTime(window_.CheckoutDate());
  const std::string issue_time = platform::TenDigitDateTime(clock_.Now());
  // Truncating remainder: the sign of what was typed is kept (-3 stays -3).
  const std::int32_t dai = platform::TypedNumberOrZero(window_.DaiText()) % 256;
  const std::int32_t co_id = platform::TypedNumberOrZero(window_.CoIdText());
  const cardlib::TextResult result = library_.GuestCard(
      1, co_id, 0, dai, 0, 0, issue_time, checkout_time, lock_no);
  if (!result.called) {
    // Only the typed lock number can lack a GB2312 form; the box refuses
    // such text, so this guards a caller that bypasses it.
    cursor_.SetNormal();
    ReportNotCalled("锁号", "GuestCard");
    return;
  }
  ShowLibraryCardData(result.bytes, result.text);
  cursor_.SetNormal();
  if (result.status != QUABEL_OK) {
    reports_.Show("调用发卡函数失败\n" + platform::DecimalText(result.status),
                  kDefaultReportCaption, ReportIcon::kWarning);
  } else {
    reports_.Show("制卡后，请调用读卡函数，数据一致才是真正的制卡成功！",
                  "调用发卡函数成功", ReportIcon::kInformation);
  }
}

void CardOperations::EraseCard() {
  if (!ReadCardAndCheck()) return;
  cursor_.SetBusy();
  const std::int32_t co_id = platform::TypedNumberOrZero(window_.CoIdText());
  const cardlib::TextResult result = library_.CardErase(1, co_id);
  ShowLibraryCardData(result.bytes, result.text);
  cursor_.SetNormal();
  if (result.status != QUABEL_OK) {
    reports_.Show("注销失败\n" + platform::DecimalText(result.status),
                  kDefaultReportCaption, ReportIcon::kWarning);
  } else {
    reports_.Show("注销成功", kDefaultReportCaption, ReportIcon::kInformation);
  }
}

}  // namespace cards
