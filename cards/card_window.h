// The few controls of the main window that the card operations read and
// write. The window implements this over its widgets; tests record it.
#ifndef CARDS_CARD_WINDOW_H_
#define CARDS_CARD_WINDOW_H_

#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace cards {

class CardWindow {
 public:
  virtual ~CardWindow() = default;

  virtual std::string LockNoText() const = 0;  // edt_LockNo
  virtual std::string DaiText() const = 0;     // edt_Dai
  virtual std::string CoIdText() const = 0;    // edt_coID
  virtual void SetCoIdText(std::string_view text) = 0;
  virtual std::string CardDataText() const = 0;  // edt_CardData
  virtual void SetCardDataText(std::string_view text) = 0;
  // DateTimePicker1: the check-out date (with a time of day of its own).
  virtual platform::LocalDateTime CheckoutDate() const = 0;
  virtual void SetCheckoutDate(const platform::LocalDateTime& moment) = 0;
  // DateTimePicker2: only its time of day matters.
  virtual platform::LocalDateTime CheckoutTimeOfDay() const = 0;
};

}  // namespace cards

#endif  // CARDS_CARD_WINDOW_H_
