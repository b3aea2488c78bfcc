#include "cards/tform1_wiring.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "form/application.h"
#include "platform/errors.h"

namespace cards {
namespace {

// The controls the card operations read and write. Named here and nowhere
// else; a name that is no row of the description fails to compile.
constexpr const form::Control& kLockNo = form::Row("edt_LockNo");
constexpr const form::Control& kDai = form::Row("edt_Dai");
constexpr const form::Control& kCoId = form::Row("edt_coID");
constexpr const form::Control& kCardData = form::Row("edt_CardData");
constexpr const form::Control& kCheckoutDate = form::Row("DateTimePicker1");
constexpr const form::Control& kCheckoutTime = form::Row("DateTimePicker2");

// The card operation each button runs. The exit button closes the window
// instead, which only the front end can do.
struct ButtonOperation {
  form::Handler handler;
  void (CardOperations::*operation)();
};
constexpr ButtonOperation kButtonOperations[] = {
    {form::Handler::kButton1Click, &CardOperations::OpenPort},
    {form::Handler::kButton3Click, &CardOperations::ReadHotelIdFromCard},
    {form::Handler::kBitBtn1Click, &CardOperations::SoundBuzzer},
    {form::Handler::kBitBtn2Click, &CardOperations::IssueGuestCard},
    {form::Handler::kBitBtn3Click, &CardOperations::ShowCardRead},
    {form::Handler::kBitBtn5Click, &CardOperations::EraseCard},
    {form::Handler::kBitBtn6Click, &CardOperations::ShowLibraryVersion},
    {form::Handler::kBitBtn7Click, &CardOperations::ShowCardType},
    {form::Handler::kBitBtn8Click, &CardOperations::ShowGuestLockNo},
    {form::Handler::kBitBtn9Click, &CardOperations::ShowGuestCheckout},
};

constexpr bool RunsAnOperation(form::Handler handler) {
  return std::ranges::any_of(kButtonOperations,
                             [handler](const ButtonOperation& button) {
                               return button.handler == handler;
                             });
}

// Every handler but the exit button's has its operation.
#define CARDS_CHECK_OPERATION(enumerator, name)                              \
  static_assert(form::Handler::enumerator == form::Handler::kCmdExitClick || \
                    RunsAnOperation(form::Handler::enumerator),              \
                #name " runs no card operation");
FORM_TFORM1_CLICK_HANDLERS(CARDS_CHECK_OPERATION)
#undef CARDS_CHECK_OPERATION

// Runs one handler as the window's toolkit would: an error no handler
// caught becomes the unhandled-error report, and the cursor is never left
// busy, however the handler ended.
template <typename Handler>
void Dispatch(platform::ReportBox& reports, platform::BusyCursor& cursor,
              Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const platform::ConversionError& error) {
    cursor.RestoreAll();
    reports.Show(platform::UnhandledErrorReportText(error.what()),
                 form::kApplicationTitle, platform::ReportIcon::kError);
  }
  cursor.RestoreAll();
}

}  // namespace

TForm1Wiring::TForm1Wiring(cardlib::CardLibrary& library,
                           platform::ReportBox& reports,
                           platform::BusyCursor& cursor,
                           const platform::Clock& clock)
    : reports_(reports),
      cursor_(cursor),
      clock_(clock),
      operations_(library, *this, reports, cursor, clock),
      checkout_moment_(clock.Now()) {}

TForm1Wiring::~TForm1Wiring() = default;

void TForm1Wiring::OnClick(form::Handler handler) {
  switch (handler) {
#define CARDS_TFORM1_CALL_HANDLER(enumerator, name) \
  case form::Handler::enumerator:                   \
    name();                                         \
    break;
    FORM_TFORM1_CLICK_HANDLERS(CARDS_TFORM1_CALL_HANDLER)
#undef CARDS_TFORM1_CALL_HANDLER
    case form::Handler::kNone:
      break;
  }
}

#define CARDS_TFORM1_DEFINE_HANDLER(enumerator, name) \
  void TForm1Wiring::name() { Run(form::Handler::enumerator); }
FORM_TFORM1_CLICK_HANDLERS(CARDS_TFORM1_DEFINE_HANDLER)
#undef CARDS_TFORM1_DEFINE_HANDLER

void TForm1Wiring::Run(form::Handler handler) {
  Dispatch(reports_, cursor_, [this, handler] {
    if (handler == form::Handler::kCmdExitClick) {
      CloseMainWindow();
      return;
    }
    for (const ButtonOperation& button : kButtonOperations) {
      if (button.handler == handler) (operations_.*button.operation)();
    }
  });
}

void TForm1Wiring::FormShow() {
  SetCheckoutDate(platform::AddDays(clock_.Now(), 1));
}

bool TForm1Wiring::ReadCardAndCheck() {
  bool on_encoder = false;
  Dispatch(reports_, cursor_, [this, &on_encoder] {
    on_encoder = operations_.ReadCardAndCheck();
  });
  return on_encoder;
}

std::string TForm1Wiring::LockNoText() const { return EditText(kLockNo); }
std::string TForm1Wiring::DaiText() const { return EditText(kDai); }
std::string TForm1Wiring::CoIdText() const { return EditText(kCoId); }
void TForm1Wiring::SetCoIdText(std::string_view text) {
  SetEditText(kCoId, text);
}
std::string TForm1Wiring::CardDataText() const { return EditText(kCardData); }
void TForm1Wiring::SetCardDataText(std::string_view text) {
  SetEditText(kCardData, text);
  // Shown from its start, where the fields the operator reads are; a long
  // string runs off the right edge as in any edit box.
  ShowEditFromStart(kCardData);
}

platform::LocalDateTime TForm1Wiring::CheckoutDate() const {
  const platform::LocalDateTime shown = PickerMoment(kCheckoutDate);
  platform::LocalDateTime moment = checkout_moment_;
  moment.year = shown.year;
  moment.month = shown.month;
  moment.day = shown.day;
  return moment;
}

void TForm1Wiring::SetCheckoutDate(const platform::LocalDateTime& moment) {
  checkout_moment_ = moment;
  // The picker keeps to its range, and the value to what the picker shows.
  const form::Date latest = kCheckoutDate.latest_date;
  if (std::tie(moment.year, moment.month, moment.day) >
      std::tie(latest.year, latest.month, latest.day)) {
    checkout_moment_.year = latest.year;
    checkout_moment_.month = latest.month;
    checkout_moment_.day = latest.day;
  }
  SetPickerMoment(kCheckoutDate, checkout_moment_);
}

platform::LocalDateTime TForm1Wiring::CheckoutTimeOfDay() const {
  return PickerMoment(kCheckoutTime);
}

}  // namespace cards
