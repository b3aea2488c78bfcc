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
#include "platform/ui.h"

class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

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

  void CreateControls();
  void ConnectHandlers();
  void SetTabOrder();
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
  // DateTimePicker1 shows only the date, but its value keeps the time of
  // day (to the second) it was given.
  QDateTime checkout_moment_;

  // The controls, named as the window's own design names them.
  // NOLINTBEGIN(readability-identifier-naming)
  QLabel* Label1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QPushButton* Button1 = nullptr;
  QLabel* Label10 = nullptr;
  QLineEdit* edt_coID = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* BitBtn6 = nullptr;
  QPushButton* cmdExit = nullptr;
  QGroupBox* GroupBox2 = nullptr;
  QLabel* Label13 = nullptr;
  QLineEdit* edt_LockNo = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label9 = nullptr;
  QDateTimeEdit* DateTimePicker1 = nullptr;
  QDateTimeEdit* DateTimePicker2 = nullptr;
  QLabel* Label7 = nullptr;
  QLineEdit* edt_Dai = nullptr;
  QLabel* Label8 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label17 = nullptr;
  QLineEdit* edt_CardData = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label20 = nullptr;
  QGroupBox* GroupBox4 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn5 = nullptr;
  QPushButton* BitBtn7 = nullptr;
  QPushButton* BitBtn8 = nullptr;
  QPushButton* BitBtn9 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label14 = nullptr;
  // NOLINTEND(readability-identifier-naming)
};

#endif  // APP_MAIN_WINDOW_H_
