// The operations that need no card: the port, the buzzer and the version.
#include "cards/card_operations.h"
#include "platform/typed_number.h"

namespace cards {

using platform::kDefaultReportCaption;
using platform::ReportIcon;

void CardOperations::OpenPort() {
  const std::int32_t status = library_.InitializeUsb(1);
  if (status != 0) {
    reports_.Show("打开USB失败\n" + platform::DecimalText(status),
                  kDefaultReportCaption, ReportIcon::kWarning);
  } else {
    reports_.Show("打开USB成功", kDefaultReportCaption,
                  ReportIcon::kInformation);
  }
}

void CardOperations::SoundBuzzer() {
  // The encoder beeps or it doesn't; there is nothing to tell the operator.
  library_.Buzzer(1, 50);
}

void CardOperations::ShowLibraryVersion() {
  const cardlib::TextResult result = library_.GetDLLVersion();
  if (result.status == 0) {
    reports_.Show("DLL版本号：" + result.text, kDefaultReportCaption,
                  ReportIcon::kInformation);
  }
}

}  // namespace cards
