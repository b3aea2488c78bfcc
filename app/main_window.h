// The main window: one button per library function, every outcome shown in
// a message box or in the card-data box. The card operations do the work;
// this class only owns the controls and hands each click over.
#ifndef APP_MAIN_WINDOW_H_
#define APP_MAIN_WINDOW_H_

#include <QDateTime>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "app/qt_platform.h"
#include "cardlib/card_calls.h"
#include "cards/card_operations.h"
#include "cards/card_window.h"
#include "form/tform1.h"
#include "platform/ui.h"

class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMoveEvent;
class QPushButton;
class QShowEvent;

// Every control TForm1 keeps as a member, with its Qt class. Each name must
// be a row of the window's description, of a kind that class can show.
#define TFORM1_CONTROLS(X)          \
  X(QLabel, Label1)                 \
  X(QGroupBox, GroupBox1)           \
  X(QPushButton, Button1)           \
  X(QLabel, Label10)                \
  X(QLineEdit, edt_coID)            \
  X(QPushButton, Button3)           \
  X(QPushButton, BitBtn6)           \
  X(QPushButton, cmdExit)           \
  X(QGroupBox, GroupBox2)           \
  X(QLabel, Label13)                \
  X(QLineEdit, edt_LockNo)          \
  X(QLabel, Label5)                 \
  X(QLabel, Label9)                 \
  X(QDateTimeEdit, DateTimePicker1) \
  X(QDateTimeEdit, DateTimePicker2) \
  X(QLabel, Label7)                 \
  X(QLineEdit, edt_Dai)             \
  X(QLabel, Label8)                 \
  X(QLabel, Label4)                 \
  X(QLabel, Label17)                \
  X(QLineEdit, edt_CardData)        \
  X(QGroupBox, GroupBox3)           \
  X(QLabel, Label2)                 \
  X(QLabel, Label3)                 \
  X(QLabel, Label20)                \
  X(QGroupBox, GroupBox4)           \
  X(QPushButton, BitBtn1)           \
  X(QPushButton, BitBtn3)           \
  X(QPushButton, BitBtn2)           \
  X(QPushButton, BitBtn5)           \
  X(QPushButton, BitBtn7)           \
  X(QPushButton, BitBtn8)           \
  X(QPushButton, BitBtn9)           \
  X(QLabel, Label6)                 \
  X(QLabel, Label14)

class TForm1 : public QWidget, public cards::CardWindow {
  Q_OBJECT

 public:
  // Reports go to a message box owned by this window.
  TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
         QWidget* parent = nullptr);
  // Reports go to `reports`, which must outlive the window.
  TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
         platform::ReportBox& reports, QWidget* parent = nullptr);
  ~TForm1() override;

  bool ReadCardAndCheck();

  // cards::CardWindow
  std::string LockNoText() const override;
  std::string DaiText() const override;
  std::string CoIdText() const override;
  void SetCoIdText(std::string_view text) override;
  std::string CardDataText() const override;
  void SetCardDataText(std::string_view text) override;
  platform::LocalDateTime CheckoutDate() const override;
  void SetCheckoutDate(const platform::LocalDateTime& moment) override;
  platform::LocalDateTime CheckoutTimeOfDay() const override;

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void Button1Click();
  void Button3Click();
  void BitBtn1Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn5Click();
  void BitBtn6Click();
  void BitBtn7Click();
  void BitBtn8Click();
  void BitBtn9Click();
  void cmdExitClick();
  void FormShow();

  using ClickHandler = void (TForm1::*)();
  static ClickHandler HandlerFor(form::Handler handler);

  void CreateControls();
  QWidget* CreateControl(const form::Control& row, QWidget* parent);
  void BindControls();
  // The edit boxes' texts and the pickers' settings as the window starts.
  void ApplyDefaults();
  void CentreWhenFrameKnown();
  void SetTabOrder();
  // Places the window's frame, once its size is known, in the middle of the
  // screen's available area.
  void CentreOnScreen();
  // Runs one handler: an error no handler caught becomes the unhandled-error
  // report, and the cursor is never left busy.
  template <typename Handler>
  void Dispatch(Handler&& handler);

  const platform::Clock& clock_;
  app::QtReportBox own_reports_;
  platform::ReportBox& reports_;
  app::QtBusyCursor cursor_;
  std::unique_ptr<cards::CardOperations> ops_;
  bool shown_before_ = false;
  // The window manager adds the frame after the window is shown; the
  // window is centred again once, when it does.
  bool centred_with_frame_ = false;
  // DateTimePicker1 shows only the date, but its value keeps the time of
  // day (to the second) it was given.
  QDateTime checkout_moment_;

  // The controls, named as the window's own design names them; built from
  // the window's description and bound here by name.
  // NOLINTBEGIN(readability-identifier-naming)
#define TFORM1_DECLARE_CONTROL(type, name) type* name = nullptr;
  TFORM1_CONTROLS(TFORM1_DECLARE_CONTROL)
#undef TFORM1_DECLARE_CONTROL
  // NOLINTEND(readability-identifier-naming)
};

#endif  // APP_MAIN_WINDOW_H_
