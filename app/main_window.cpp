#include "app/main_window.h"

#include <QApplication>
#include <QDate>
#include <QDateTimeEdit>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTime>
#include <utility>

#include "app/app_title.h"
#include "app/gb2312_validator.h"
#include "app/qt_date_time.h"
#include "platform/errors.h"

namespace {

const QColor kBlue(0x00, 0x00, 0xFF);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kPurple(0x80, 0x00, 0x80);
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kGreen(0x00, 0x80, 0x00);
const QColor kSilver(0xC0, 0xC0, 0xC0);
const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);
const QColor kBlack(0x00, 0x00, 0x00);

constexpr int kClientWidth = 955;
constexpr int kClientHeight = 590;
const QTime kDefaultCheckoutTime(12, 34, 56);
const QDate kLatestCheckoutDate(2049, 12, 31);

QFont Face(const QString& family, int pixels, bool bold = false,
           bool underline = false) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

QFont Song(int pixels, bool bold = false) {
  return Face(QStringLiteral("宋体"), pixels, bold);
}

// Every role a control may draw its text with: labels and group box titles
// (WindowText, and Text for the classic style's titles), buttons, edits.
void SetTextColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  palette.setColor(QPalette::Text, colour);
  palette.setColor(QPalette::ButtonText, colour);
  widget->setPalette(palette);
}

void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

template <typename Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width,
              int height, const QString& accessible_name) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(left, top, width, height);
  widget->setAccessibleName(accessible_name);
  return widget;
}

QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top,
                  int width, int height, const QString& text,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setAlignment(alignment);
  return Place(label, name, left, top, width, height, text);
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top,
                        int width, int height, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setAutoDefault(false);
  return Place(button, name, left, top, width, height, text);
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int left, int top,
                    int width, int height, const QString& label_text) {
  auto* edit = new QLineEdit(parent);
  edit->setValidator(new app::Gb2312Validator(edit));
  return Place(edit, name, left, top, width, height, label_text);
}

QGroupBox* MakeGroupBox(QWidget* parent, const char* name, int left, int top,
                        int width, int height, const QString& title) {
  auto* box = new QGroupBox(title, parent);
  return Place(box, name, left, top, width, height, title);
}

// Tab leaves the picker, as in every other control of the window, instead of
// stepping through its date or time sections (the arrow keys do that).
class Picker : public QDateTimeEdit {
 public:
  using QDateTimeEdit::QDateTimeEdit;

 protected:
  // Tab leaves the picker instead of stepping through its sections, so the
  // window's tab order holds; QDateTimeEdit's own override is skipped on
  // purpose.
  bool focusNextPrevChild(bool next) override {
    return QWidget::focusNextPrevChild(  // NOLINT(bugprone-parent-virtual-call)
        next);
  }
};

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

TForm1::TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
               QWidget* parent)
    : TForm1(library, clock, own_reports_, parent) {}

TForm1::TForm1(cardlib::CardLibrary& library, const platform::Clock& clock,
               platform::ReportBox& reports, QWidget* parent)
    : QWidget(parent),
      clock_(clock),
      own_reports_(this),
      reports_(reports),
      ops_(std::make_unique<cards::CardOperations>(library, *this, reports_,
                                                   cursor_, clock_)),
      checkout_moment_(app::ToQDateTime(clock_.Now())) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QStringLiteral("演示程序 DEMO"));
  // A dialog frame: close box, no minimise or maximise box, fixed size.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
  setFixedSize(kClientWidth, kClientHeight);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::Button));
  setPalette(palette);
  setAutoFillBackground(true);
  setFont(Song(12));

  CreateControls();
  ConnectHandlers();
  SetTabOrder();
  CentreOnScreen();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
  const QColor window_text = palette().color(QPalette::WindowText);

  Label1 = MakeLabel(this, "Label1", 0, 0, 955, 49,
                     QStringLiteral("门锁接口函数例程DEMO（新系统0925版）"),
                     Qt::AlignCenter);
  Label1->setFont(Face(QStringLiteral("隶书"), 35));
  SetTextColour(Label1, kBlue);

  // USB port.
  GroupBox1 = MakeGroupBox(this, "GroupBox1", 8, 48, 345, 73,
                           QStringLiteral("USB口操作"));
  GroupBox1->setFont(Song(14));
  SetTextColour(GroupBox1, kPurple);
  Button1 = MakeButton(GroupBox1, "Button1", 16, 24, 313, 33,
                       QStringLiteral("第一步：打开端口[initializeUSB]"));
  SetTextColour(Button1, window_text);

  // Hotel identifier, version and exit.
  Label10 = MakeLabel(this, "Label10", 360, 64, 113, 20,
                      QStringLiteral("酒店标识[coID]"),
                      Qt::AlignRight | Qt::AlignTop);
  Label10->setFont(Song(14));
  SetTextColour(Label10, kBlack);
  edt_coID = MakeEdit(this, "edt_coID", 480, 66, 97, 20, Label10->text());
  edt_coID->setFont(Song(12, true));
  edt_coID->setText(QStringLiteral("0"));
  Button3 = MakeButton(this, "Button3", 360, 88, 217, 25,
                       QStringLiteral("从现有卡片读取酒店标识"));
  BitBtn6 = MakeButton(this, "BitBtn6", 600, 56, 321, 33,
                       QStringLiteral("读DLL的版本号[GetDLLVersion]"));
  BitBtn6->setFont(Song(14));
  cmdExit =
      MakeButton(this, "cmdExit", 600, 88, 321, 33, QStringLiteral("退出"));
  cmdExit->setFont(Song(14));

  // Guest card input.
  GroupBox2 = MakeGroupBox(
      this, "GroupBox2", 8, 128, 561, 241,
      QStringLiteral(
          "客人卡信息[注：以下输入框没有做有效性检查，请按提示输入]"));
  GroupBox2->setFont(Song(14));
  SetTextColour(GroupBox2, kPurple);
  Label13 = MakeLabel(GroupBox2, "Label13", 16, 40, 169, 25,
                      QStringLiteral("锁号[LockNo]"),
                      Qt::AlignRight | Qt::AlignVCenter);
  Label13->setFont(Song(14));
  SetTextColour(Label13, kBlack);
  edt_LockNo =
      MakeEdit(GroupBox2, "edt_LockNo", 184, 40, 97, 24, Label13->text());
  edt_LockNo->setFont(Face(QStringLiteral("Arial"), 16, true));
  SetTextColour(edt_LockNo, window_text);
  edt_LockNo->setText(QStringLiteral("01020A"));
  Label5 = MakeLabel(GroupBox2, "Label5", 8, 64, 545, 25,
                     QStringLiteral("锁号，必须以门锁软件-房间定义 "
                                    "最后一列为准。新的门锁软件可以导出锁号"),
                     Qt::AlignCenter);
  Label5->setFont(Song(14));
  SetTextColour(Label5, kRed);
  SetBackground(Label5, kMoneyGreen);
  Label9 = MakeLabel(GroupBox2, "Label9", 8, 112, 169, 25,
                     QStringLiteral("退房时间[eTime]"),
                     Qt::AlignRight | Qt::AlignTop);
  Label9->setFont(Song(14));
  SetTextColour(Label9, kBlack);
  DateTimePicker1 = Place(new Picker(GroupBox2), "DateTimePicker1", 184, 112,
                          121, 22, Label9->text());
  DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy/M/d"));
  DateTimePicker1->setCalendarPopup(true);
  DateTimePicker1->setMaximumDate(kLatestCheckoutDate);
  DateTimePicker1->setDate(checkout_moment_.date());
  SetTextColour(DateTimePicker1, window_text);
  DateTimePicker2 = Place(new Picker(GroupBox2), "DateTimePicker2", 312, 112,
                          73, 22, Label9->text() + QStringLiteral(" time"));
  DateTimePicker2->setDisplayFormat(QStringLiteral("HH:mm"));
  DateTimePicker2->setTime(kDefaultCheckoutTime);
  SetTextColour(DateTimePicker2, window_text);
  Label7 =
      MakeLabel(GroupBox2, "Label7", 16, 160, 169, 17,
                QStringLiteral("客人代[Dai]"), Qt::AlignRight | Qt::AlignTop);
  Label7->setFont(Song(14));
  SetTextColour(Label7, kBlack);
  edt_Dai = MakeEdit(GroupBox2, "edt_Dai", 184, 160, 41, 20, Label7->text());
  edt_Dai->setFont(Song(12, true));
  SetTextColour(edt_Dai, window_text);
  edt_Dai->setText(QStringLiteral("1"));
  Label8 = MakeLabel(GroupBox2, "Label8", 232, 160, 73, 22,
                     QStringLiteral("（1-255）"));
  Label8->setFont(Song(14));
  SetTextColour(Label8, kNavy);
  Label4 =
      MakeLabel(GroupBox2, "Label4", 8, 192, 545, 41,
                QStringLiteral("客人代，用于后卡覆盖前卡，同一批次的客人DAI"
                               "相同，下一批次的客人DAI+1，到256回到1"),
                Qt::AlignHCenter | Qt::AlignTop);
  Label4->setFont(Song(13));
  Label4->setWordWrap(true);
  SetTextColour(Label4, kNavy);

  // Card data.
  Label17 = MakeLabel(this, "Label17", 8, 376, 169, 24,
                      QStringLiteral("卡数据[cardHexStr]"),
                      Qt::AlignRight | Qt::AlignTop);
  Label17->setFont(Song(16));
  edt_CardData =
      MakeEdit(this, "edt_CardData", 8, 400, 561, 33, Label17->text());
  edt_CardData->setFont(Face(QStringLiteral("Arial"), 16, true));
  SetTextColour(edt_CardData, kBlack);
  edt_CardData->setFixedHeight(33);
  // A flat, single-line border on white, unlike the sunken edit boxes.
  edt_CardData->setStyleSheet(
      QStringLiteral("QLineEdit { border: 1px solid #000000;"
                     " background-color: #FFFFFF; }"));

  // Instructions.
  GroupBox3 = MakeGroupBox(this, "GroupBox3", 8, 448, 561, 121,
                           QStringLiteral("使用说明"));
  GroupBox3->setFont(Song(14));
  SetTextColour(GroupBox3, kPurple);
  Label2 = MakeLabel(
      GroupBox3, "Label2", 16, 24, 465, 25,
      QStringLiteral("1,USB端口打开之后，才能进行发卡读卡等操作；   "));
  Label2->setFont(Song(14));
  SetTextColour(Label2, kNavy);
  Label3 = MakeLabel(
      GroupBox3, "Label3", 16, 56, 465, 25,
      QStringLiteral("2,按说明正确填写相应信息是能否发卡成功的关键步骤； "));
  Label3->setFont(Song(14));
  SetTextColour(Label3, kGreen);
  Label20 =
      MakeLabel(GroupBox3, "Label20", 16, 88, 465, 20,
                QStringLiteral("3,读DLL版本为测试动态库，不涉及端口操作。"));
  Label20->setFont(Song(14));
  SetTextColour(Label20, kGreen);

  // The card functions.
  GroupBox4 = MakeGroupBox(this, "GroupBox4", 576, 128, 361, 305,
                           QStringLiteral("最常用函数"));
  BitBtn1 = MakeButton(GroupBox4, "BitBtn1", 16, 16, 329, 33,
                       QStringLiteral("蜂鸣[Buzzer]"));
  BitBtn3 = MakeButton(GroupBox4, "BitBtn3", 16, 56, 329, 33,
                       QStringLiteral("读取卡数据[ReadCard]"));
  BitBtn2 = MakeButton(GroupBox4, "BitBtn2", 16, 96, 329, 33,
                       QStringLiteral("制宾客卡[GuestCard]"));
  BitBtn5 = MakeButton(GroupBox4, "BitBtn5", 16, 136, 329, 33,
                       QStringLiteral("注销卡片[CardErase]"));
  BitBtn7 =
      MakeButton(GroupBox4, "BitBtn7", 8, 192, 337, 33,
                 QStringLiteral("读取卡片类型[GetCardTypeByCardDataStr]"));
  BitBtn8 =
      MakeButton(GroupBox4, "BitBtn8", 8, 224, 337, 33,
                 QStringLiteral("读取客人卡锁号[GetGuestLockNoByCardDataStr]"));
  BitBtn9 = MakeButton(
      GroupBox4, "BitBtn9", 8, 256, 337, 33,
      QStringLiteral("读取客人离店时间[GetGuestETimeByCardDataStr]"));
  for (QPushButton* button :
       {BitBtn1, BitBtn3, BitBtn2, BitBtn5, BitBtn7, BitBtn8, BitBtn9}) {
    button->setFont(Song(14));
    SetTextColour(button, window_text);
  }
  SetTextColour(BitBtn3, kBlue);
  SetTextColour(BitBtn2, kBlue);

  // The hint.
  Label6 = MakeLabel(this, "Label6", 576, 440, 361, 41,
                     QStringLiteral("温馨提示"), Qt::AlignCenter);
  Label6->setFont(Face(QStringLiteral("宋体"), 24, true, true));
  Label6->setWordWrap(true);
  SetTextColour(Label6, kRed);
  SetBackground(Label6, kSilver);
  Label14 =
      MakeLabel(this, "Label14", 576, 480, 361, 97,
                QStringLiteral(
                    "请先用 门锁软件 发卡，确保发卡器与卡片是OK的，不要关闭门锁"
                    "软件，然后打开本例程DEMO测试接口，谢谢！"),
                Qt::AlignHCenter | Qt::AlignTop);
  Label14->setFont(Face(QStringLiteral("楷体"), 20));
  Label14->setWordWrap(true);
  SetTextColour(Label14, kBlue);
  SetBackground(Label14, kSilver);

  connect(DateTimePicker1, &QDateTimeEdit::dateChanged, this,
          [this](QDate date) { checkout_moment_.setDate(date); });
}

void TForm1::ConnectHandlers() {
  connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
  connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
  connect(BitBtn1, &QPushButton::clicked, this, &TForm1::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &TForm1::BitBtn2Click);
  connect(BitBtn3, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
  connect(BitBtn5, &QPushButton::clicked, this, &TForm1::BitBtn5Click);
  connect(BitBtn6, &QPushButton::clicked, this, &TForm1::BitBtn6Click);
  connect(BitBtn7, &QPushButton::clicked, this, &TForm1::BitBtn7Click);
  connect(BitBtn8, &QPushButton::clicked, this, &TForm1::BitBtn8Click);
  connect(BitBtn9, &QPushButton::clicked, this, &TForm1::BitBtn9Click);
  connect(cmdExit, &QPushButton::clicked, this, &TForm1::cmdExitClick);
}

void TForm1::SetTabOrder() {
  // Group boxes by their own order first, each with its controls in theirs,
  // then the window's remaining controls.
  QWidget* const order[] = {
      Button1, edt_LockNo, edt_Dai, DateTimePicker1, DateTimePicker2, edt_coID,
      Button3, BitBtn1,    BitBtn3, BitBtn2,         BitBtn5,         BitBtn7,
      BitBtn8, BitBtn9,    BitBtn6, edt_CardData,    cmdExit};
  for (std::size_t i = 1; i < std::size(order); ++i) {
    QWidget::setTabOrder(order[i - 1], order[i]);
  }
}

void TForm1::CentreOnScreen() {
  if (const QScreen* screen = this->screen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(width() / 2, height() / 2));
  }
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_before_) {
    shown_before_ = true;
    FormShow();
  }
}

void TForm1::FormShow() {
  SetCheckoutDate(
      app::ToLocalDateTime(app::ToQDateTime(clock_.Now()).addDays(1)));
  DateTimePicker1->setMaximumDate(kLatestCheckoutDate);
  DateTimePicker2->setTime(kDefaultCheckoutTime);
  edt_LockNo->setText(QStringLiteral("01020A"));
  edt_Dai->setText(QStringLiteral("1"));
  edt_coID->setText(QStringLiteral("0"));
  edt_CardData->clear();
}

template <typename Handler>
void TForm1::Dispatch(Handler&& handler) {
  try {
    std::forward<Handler>(handler)();
  } catch (const platform::ConversionError& error) {
    app::QtBusyCursor::RestoreAll();
    reports_.Show(platform::UnhandledErrorReportText(error.what()),
                  app::kApplicationTitle, platform::ReportIcon::kError);
  }
  app::QtBusyCursor::RestoreAll();
}

void TForm1::Button1Click() {
  Dispatch([this] { ops_->OpenPort(); });
}
void TForm1::Button3Click() {
  Dispatch([this] { ops_->ReadHotelIdFromCard(); });
}
void TForm1::BitBtn1Click() {
  Dispatch([this] { ops_->SoundBuzzer(); });
}
void TForm1::BitBtn2Click() {
  Dispatch([this] { ops_->IssueGuestCard(); });
}
void TForm1::BitBtn3Click() {
  Dispatch([this] { ops_->ShowCardRead(); });
}
void TForm1::BitBtn5Click() {
  Dispatch([this] { ops_->EraseCard(); });
}
void TForm1::BitBtn6Click() {
  Dispatch([this] { ops_->ShowLibraryVersion(); });
}
void TForm1::BitBtn7Click() {
  Dispatch([this] { ops_->ShowCardType(); });
}
void TForm1::BitBtn8Click() {
  Dispatch([this] { ops_->ShowGuestLockNo(); });
}
void TForm1::BitBtn9Click() {
  Dispatch([this] { ops_->ShowGuestCheckout(); });
}
void TForm1::cmdExitClick() {
  Dispatch([this] { close(); });
}

bool TForm1::ReadCardAndCheck() {
  bool on_encoder = false;
  Dispatch([this, &on_encoder] { on_encoder = ops_->ReadCardAndCheck(); });
  return on_encoder;
}

std::string TForm1::LockNoText() const {
  return edt_LockNo->text().toStdString();
}
std::string TForm1::DaiText() const { return edt_Dai->text().toStdString(); }
std::string TForm1::CoIdText() const { return edt_coID->text().toStdString(); }
void TForm1::SetCoIdText(std::string_view text) {
  edt_coID->setText(FromUtf8(text));
}
std::string TForm1::CardDataText() const {
  return edt_CardData->text().toStdString();
}
void TForm1::SetCardDataText(std::string_view text) {
  edt_CardData->setText(FromUtf8(text));
  // Show the string from its start, where the fields the operator reads
  // are; a long string then runs off the right edge as in any edit box.
  edt_CardData->setCursorPosition(0);
}

platform::LocalDateTime TForm1::CheckoutDate() const {
  return app::ToLocalDateTime(checkout_moment_);
}

void TForm1::SetCheckoutDate(const platform::LocalDateTime& moment) {
  checkout_moment_ = app::ToQDateTime(moment);
  // The picker clamps to its range; the value follows whatever it shows.
  DateTimePicker1->setDate(checkout_moment_.date());
  checkout_moment_.setDate(DateTimePicker1->date());
}

platform::LocalDateTime TForm1::CheckoutTimeOfDay() const {
  return app::ToLocalDateTime(DateTimePicker2->dateTime());
}
