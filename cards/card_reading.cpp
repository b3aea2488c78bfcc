// Reading the card on the encoder, the read report and the hotel identifier.
#include <string>
#include <utility>

#include "cardlib/library_text.h"
#include "cards/card_data.h"
#include "cards/card_operations.h"
#include "platform/gb2312.h"
#include "platform/typed_number.h"

namespace cards {

using platform::kDefaultReportCaption;
using platform::ReportIcon;

bool CardOperations::ReadCardAndCheck() {
  cursor_.SetBusy();
  const std::int32_t status = library_.ReadCard(1, CardDataBuf);
  // Decoded once per read: the handlers after it look at the text often.
  card_data_bytes_ = std::string(
      cardlib::TextInBuffer(CardDataBuf.data(), CardDataBuf.size()).bytes);
  card_data_text_ = platform::DecodeGb2312(card_data_bytes_);
  bool card_present = false;
  if (status == QUABEL_READ_FAILED) {
    reports_.Show(
        "请放一张卡在发卡器上面，\n确保 门锁软件 可以正常发卡，然后调试接口\n" +
            CardDataText(),
        "读卡失败（返回值=1）", ReportIcon::kError);
  } else if (status != 0) {
    reports_.Show("读卡失败\n" + platform::DecimalText(status),
                  kDefaultReportCaption, ReportIcon::kError);
  } else if (CardInField(CardDataText())) {
    card_present = true;
  } else {
    reports_.Show("发卡器的感应区无卡\n" + CardDataText(),
                  kDefaultReportCaption, ReportIcon::kWarning);
  }
  // Only now: the busy cursor stays until the report box has been closed.
  cursor_.SetNormal();
  return card_present;
}

void CardOperations::ShowCardDataInWindow() {
  ShowLibraryCardData(card_data_bytes_, card_data_text_);
}

void CardOperations::ShowLibraryCardData(std::string bytes, std::string utf8) {
  window_.SetCardDataText(utf8);
  shown_card_data_ = ShownCardData{std::move(bytes), std::move(utf8)};
}

cardlib::LibraryText CardOperations::CardDataForLibrary() const {
  const std::string text = window_.CardDataText();
  if (shown_card_data_ && text == shown_card_data_->utf8) {
    return cardlib::LibraryText::FromLibrary(shown_card_data_->bytes);
  }
  return cardlib::LibraryText::FromUtf8(text);
}

void CardOperations::ReportNotCalled(std::string_view what,
                                     std::string_view function) {
  std::string text(what);
  text.append("含有GB2312以外的字符，没有调用").append(function);
  reports_.Show(text, kDefaultReportCaption, ReportIcon::kWarning);
}

void CardOperations::ShowCardRead() {
  if (!ReadCardAndCheck()) return;
  ShowCardDataInWindow();
  const std::string& card = CardDataText();
  std::string text = "发卡流水号：";
  text.append(IssueSerialField(card)).append("\n");
  if (IsM1Card(card)) {
    text.append("M1卡的固有ID号：").append(M1IdField(card)).append("\n");
  }
  text.append("白色框是完整卡数据");
  reports_.Show(text, kDefaultReportCaption, ReportIcon::kInformation);
}

void CardOperations::ReadHotelIdFromCard() {
  if (!ReadCardAndCheck()) return;
  ShowCardDataInWindow();
  const std::string& card = CardDataText();
  if (IsBlankCard(card)) {
    window_.SetCoIdText("");
    reports_.Show("此卡是空白卡，请换一张能开门的卡", kDefaultReportCaption,
                  ReportIcon::kWarning);
    return;
  }
  // Throws on a field that is not hexadecimal; the window reports it, and
  // edt_coID keeps its text because nothing below runs.
  window_.SetCoIdText(platform::DecimalText(HotelIdFromCard(card)));
}

}  // namespace cards
