// TForm1's wiring, written once for every front end: the handlers under
// the window's own names, which card operation each button runs, the
// dispatch that turns the one conversion error into the unhandled-error
// report, and which control holds what the operations read and write. A
// front end's TForm1 derives from this, builds the controls from the
// window's description and does for one control what its toolkit does.
#ifndef CARDS_TFORM1_WIRING_H_
#define CARDS_TFORM1_WIRING_H_

#include <string>
#include <string_view>

#include "cardlib/card_calls.h"
#include "cards/card_operations.h"
#include "cards/card_window.h"
#include "form/tform1.h"
#include "platform/ui.h"

namespace cards {

class TForm1Wiring : public CardWindow {
 public:
  // The report box and the cursor are only referred to: a front end may
  // pass members of its own not yet constructed, as nothing can be clicked
  // before they are.
  TForm1Wiring(cardlib::CardLibrary& library, platform::ReportBox& reports,
               platform::BusyCursor& cursor, const platform::Clock& clock);
  ~TForm1Wiring() override;
  TForm1Wiring(const TForm1Wiring&) = delete;
  TForm1Wiring& operator=(const TForm1Wiring&) = delete;

  // The handler a control's click calls, as its row names it.
  void OnClick(form::Handler handler);

  // The window's handlers under its own names: Button1Click ... cmdExitClick.
  // NOLINTBEGIN(readability-identifier-naming)
#define CARDS_TFORM1_DECLARE_HANDLER(enumerator, name) void name();
  FORM_TFORM1_CLICK_HANDLERS(CARDS_TFORM1_DECLARE_HANDLER)
#undef CARDS_TFORM1_DECLARE_HANDLER
  // NOLINTEND(readability-identifier-naming)

  // The window is shown for the first time: the check-out date becomes
  // tomorrow at this moment's time of day.
  void FormShow();
  bool ReadCardAndCheck();

  // CardWindow, over the controls the description names.
  std::string LockNoText() const final;
  std::string DaiText() const final;
  std::string CoIdText() const final;
  void SetCoIdText(std::string_view text) final;
  std::string CardDataText() const final;
  void SetCardDataText(std::string_view text) final;
  // DateTimePicker1 shows only the date; the time of day it was given is
  // kept here, to the millisecond.
  platform::LocalDateTime CheckoutDate() const final;
  void SetCheckoutDate(const platform::LocalDateTime& moment) final;
  platform::LocalDateTime CheckoutTimeOfDay() const final;

 protected:
  // What the toolkit does for one control of the description. The text
  // calls get edit boxes, the moment calls pickers; a picker's moment is
  // its date and its time of day.
  virtual std::string EditText(const form::Control& edit) const = 0;
  virtual void SetEditText(const form::Control& edit,
                           std::string_view text) = 0;
  // Scrolls an edit box back to its first character.
  virtual void ShowEditFromStart(const form::Control& edit) = 0;
  virtual platform::LocalDateTime PickerMoment(
      const form::Control& picker) const = 0;
  virtual void SetPickerMoment(const form::Control& picker,
                               const platform::LocalDateTime& moment) = 0;
  // Closes the main window, which ends the program.
  virtual void CloseMainWindow() = 0;

 private:
  // Runs the card operation (or the closing) behind `handler`.
  void Run(form::Handler handler);

  platform::ReportBox& reports_;
  platform::BusyCursor& cursor_;
  const platform::Clock& clock_;
  CardOperations operations_;
  platform::LocalDateTime checkout_moment_;
};

}  // namespace cards

#endif  // CARDS_TFORM1_WIRING_H_
