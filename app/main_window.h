// The main window: one button per library function, every outcome shown in
// a message box or in the card-data box. The shared wiring runs the card
// operations; this class only builds the controls from the window's
// description and does for one control what Qt does.
#ifndef APP_MAIN_WINDOW_H_
#define APP_MAIN_WINDOW_H_

#include <QWidget>
#include <string>
#include <string_view>

#include "app/qt_platform.h"
#include "cardlib/card_calls.h"
#include "cards/tform1_wiring.h"
#include "form/tform1.h"
#include "platform/ui.h"

class QMoveEvent;
class QShowEvent;

class TForm1 : public QWidget, public cards::TForm1Wiring {
  Q_OBJECT

 public:
  // Reports go to a message box owned by this window.
  TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
         QWidget* parent = nullptr);
  // Reports go to `reports`, which must outlive the window.
  TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
         platform::ReportBox& reports, QWidget* parent = nullptr);
  ~TForm1() override;

 protected:
  // cards::TForm1Wiring, over Qt: closing is QWidget's own.
  void CloseMainWindow() override;
  // The edit boxes, each a QLineEdit.
  std::string EditText(const form::Control& edit) const override;
  void SetEditText(const form::Control& edit, std::string_view text) override;
  void ShowEditFromStart(const form::Control& edit) override;

  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

  // The pickers, each a QDateTimeEdit.
  platform::LocalDateTime PickerMoment(
      const form::Control& picker) const override;
  void SetPickerMoment(const form::Control& picker,
                       const platform::LocalDateTime& moment) override;

 private:
  void CreateControls();
  static QWidget* CreateControl(const form::Control& row, QWidget* parent);
  // The edit boxes' texts and the pickers' settings as the window starts.
  void ApplyDefaults();
  void CentreWhenFrameKnown();
  void SetTabOrder();
  // Places the window's frame, once its size is known, in the middle of the
  // screen's available area.
  void CentreOnScreen();
  // The control built for `row`.
  template <typename Widget>
  Widget* Built(const form::Control& row) const;

  const platform::Clock& clock_;
  app::QtReportBox own_reports_;
  app::QtBusyCursor cursor_;
  bool shown_before_ = false;
  // The window manager adds the frame after the window is shown; the
  // window is centred again once, when it does.
  bool centred_with_frame_ = false;
};

#endif  // APP_MAIN_WINDOW_H_
