// The screen side of the card operations over Qt: the message box and the
// busy cursor.
#ifndef APP_QT_PLATFORM_H_
#define APP_QT_PLATFORM_H_

#include <string_view>

#include "platform/ui.h"

class QWidget;

namespace app {

// A modal box owned by `owner`, so it stays above the main window and
// blocks it until OK is pressed.
class QtReportBox : public platform::ReportBox {
 public:
  explicit QtReportBox(QWidget* owner) : owner_(owner) {}
  void Show(std::string_view text, std::string_view caption,
            platform::ReportIcon icon) override;

 private:
  QWidget* owner_;
};

class QtBusyCursor : public platform::BusyCursor {
 public:
  void SetBusy() override;
  void SetNormal() override;
  // Drops every override cursor, however many a handler left set.
  void RestoreAll() override;
};

}  // namespace app

#endif  // APP_QT_PLATFORM_H_
