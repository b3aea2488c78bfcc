// The encoder panel beside the window: the trace of every library call, and
// on the simulated encoder the card in the field and the faults, each of
// which must lead the main window's buttons to the outcome the operator
// expects.
#include "app/encoder_panel.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "tests/app/window_fakes.h"
#include "tests/fixtures/build_paths.h"
#include "tests/fixtures/fake_card_library.h"

Q_DECLARE_METATYPE(panel::Arrangement)

namespace {

const platform::LocalDateTime kNow{2025, 1, 24, 9, 15, 42, 0};

// The simulated encoder's faults, as the panel's controls set them.
enum class Fault { kReadFails, kSlow, kNoAnswer };

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

Q_DECLARE_METATYPE(Fault)

class EncoderPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    loaded_ = cardlib::LoadCardLibrary(build_paths::kSimulatedEncoder);
    QVERIFY(loaded_.library != nullptr);
  }

  void cleanup() {
    window_.reset();
    panel_.reset();
    library_.reset();
    fake_.reset();
    reports_.reports.clear();
    panel_reports_.reports.clear();
    // Whatever a test opened and did not close (a box, a dialog, a popup)
    // would otherwise sit over the next one unnoticed.
    QStringList open;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->isVisible()) {
        open << window->metaObject()->className() + QStringLiteral(" ") +
                    window->objectName();
      }
    }
    QVERIFY2(open.isEmpty(), qPrintable(open.join(", ")));
  }

  void TraceShowsEachCallAsPassedAndReturned() {
    fake_ = std::make_unique<fakes::FakeCardLibrary>();
    fake_->read_card = {0, "0000010001A3F2"};
    fake_->dll_version = {0, std::string(257, 'V')};  // no NUL at all
    Build(fake_->table(), [](const char*) -> void* { return nullptr; });

    Click("Button3");
    Click("BitBtn6");

    const QStringList lines = panel_->TraceText().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].endsWith("  ReadCard = 0  (success)  port=1"),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("    cardHexStr -> \"0000010001A3F2\" "
                                      "[30 30 30 30 30 31 30 30 30 31 41 33 "
                                      "46 32]"));
    QVERIFY(lines[2].endsWith("  GetDLLVersion = 0  (success)"));
    QVERIFY2(lines[3].endsWith("no NUL within 257 bytes"),
             qPrintable(lines[3]));
    // The maker's library has no simulator controls, so none are shown.
    QVERIFY(panel_->findChild<QComboBox*>("CardChoice") == nullptr);
    QVERIFY(panel_->findChild<QLabel*>("LibraryLabel")
                ->text()
                .contains(QStringLiteral("厂家动态库[Maker's library]")));

    panel_->findChild<QPushButton*>("ClearTrace")->click();
    QVERIFY(panel_->TraceText().isEmpty());
  }

  void DeckCardsLeadToTheirOutcomes_data() {
    QTest::addColumn<int>("card");  // deck index; -1 no card; -2 read fails
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("report");
    QTest::newRow("blank card, hotel identifier")
        << 1 << "Button3" << QStringLiteral("此卡是空白卡，请换一张能开门的卡");
    QTest::newRow("blank card, type")
        << 1 << "BitBtn7" << QStringLiteral("空白卡");
    QTest::newRow("other hotel, lock number")
        << 2 << "BitBtn8" << QStringLiteral("非本酒店卡\n");
    QTest::newRow("master card, type")
        << 3 << "BitBtn7" << QStringLiteral("总控卡");
    QTest::newRow("master card, check-out")
        << 3 << "BitBtn9" << QStringLiteral("不是客人卡\n");
    QTest::newRow("larger M1 card, read")
        << 4 << "BitBtn3" << QStringLiteral("M1卡的固有ID号：0200");
    QTest::newRow("no card")
        << -1 << "BitBtn3" << QStringLiteral("发卡器的感应区无卡\n");
    QTest::newRow("read fails")
        << -2 << "BitBtn3" << QStringLiteral("请放一张卡在发卡器上面");
  }
  void DeckCardsLeadToTheirOutcomes() {
    QFETCH(int, card);
    QFETCH(QString, button);
    QFETCH(QString, report);
    BuildOnSimulator();
    // The hotel identifier of the start card, as the operator would get it.
    Click("Button1");
    Click("Button3");
    QCOMPARE(window_->CoIdText(), std::string("74565"));
    reports_.reports.clear();

    auto* choice = panel_->findChild<QComboBox*>("CardChoice");
    if (card == -2) {
      panel_->findChild<QCheckBox*>("ReadFails")->click();
    } else {
      const int row = choice->findData(card);
      choice->setCurrentIndex(row);
      emit choice->activated(row);
    }
    QCOMPARE(controls_->CardInField(), card == -2 ? 0 : card);
    Click(button.toUtf8().constData());

    QCOMPARE(reports_.reports.size(), std::size_t{1});
    QVERIFY2(Text(reports_.reports[0].text).contains(report),
             reports_.reports[0].text.c_str());
  }

  void FaultControlsSetTheFaultAndShowItSetElsewhere_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("on");  // the setting that switches it on
    QTest::newRow("read fails") << "ReadFails" << Fault::kReadFails << 1;
    QTest::newRow("slow") << "SlowMs" << Fault::kSlow << 2500;
    QTest::newRow("no answer") << "NoAnswer" << Fault::kNoAnswer << 1;
  }
  void FaultControlsSetTheFaultAndShowItSetElsewhere() {
    QFETCH(QString, control);
    QFETCH(Fault, fault);
    QFETCH(int, on);
    BuildOnSimulator();
    auto* widget = panel_->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // The operator switches it on in the panel, then off again.
    for (const int setting : {on, 0}) {
      Operate(widget, setting);
      QCOMPARE(FaultNow(fault), setting);
      QCOMPARE(Shown(widget), setting);
    }
    // `quabel sim` or the monitor switches it: the panel shows it once it
    // refreshes.
    for (const int setting : {on, 0}) {
      SetElsewhere(fault, setting);
      panel_->RefreshSimulator();
      QCOMPARE(Shown(widget), setting);
    }
  }

  void SimulatorStatusesCarryTheirMeaning() {
    BuildOnSimulator();
    // Before the port is open the simulated encoder refuses with its own
    // status, which only it can explain.
    Click("BitBtn1");
    QVERIFY2(panel_->TraceText().contains(QStringLiteral(
                 "  Buzzer = -1  (Port not open (or a port other than 1))  "
                 "port=1 duration=50")),
             qPrintable(panel_->TraceText()));
  }

  // However long the line a call ends with, the trace shows the start of
  // the lines, where the time, the function and the status are: also when
  // the calls were made before F12 brought the panel, at its narrowest.
  void NewestCallIsSeenFromTheStartOfItsLines() {
    BuildOnSimulator();
    Click("Button1");
    Click("BitBtn3");  // ends with the card data string, 92 characters
    panel_->resize(panel_->minimumSize());
    panel_->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));

    auto* trace = panel_->findChild<QPlainTextEdit*>("Trace");
    QScrollBar* across = trace->horizontalScrollBar();
    QVERIFY(across->maximum() > 0);
    QCOMPARE(across->value(), 0);
    QScrollBar* down = trace->verticalScrollBar();
    QCOMPARE(down->value(), down->maximum());
    panel_->close();
  }

  void EveryControlIsNamedForAccessibility() {
    BuildOnSimulator();
    QStringList named;
    for (QWidget* control : panel_->findChildren<QWidget*>()) {
      const QString name = control->objectName();
      if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
      QAccessibleInterface* accessible =
          QAccessible::queryAccessibleInterface(control);
      QVERIFY2(accessible != nullptr &&
                   !accessible->text(QAccessible::Name).isEmpty(),
               qPrintable(name));
      named << name;
    }
    named.sort();
    QCOMPARE(named, (QStringList{"CardChoice", "ClearTrace", "CopyTrace",
                                 "FieldCardData", "LibraryLabel", "NoAnswer",
                                 "ReadFails", "SaveTrace", "SimulatorGroup",
                                 "SlowMs", "Trace"}));
  }

  void StartsBesideTheCentredMainWindowWithoutCoveringIt() {
    BuildOnSimulator();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QVERIFY(panel_->ShowAtStart(*window_));
    QCOMPARE(panel_->arrangement(), panel::Arrangement::kColumn);
    QVERIFY(!panel_->frameGeometry().intersects(window_->frameGeometry()));
    QVERIFY(window_->screen()->availableGeometry().contains(
        panel_->frameGeometry()));
    // Sized to its strip, not left at the size it was built with.
    QVERIFY(panel_->frameGeometry().height() >=
            window_->screen()->availableGeometry().height() - 1);
  }

  // The controls must not be squeezed over each other at the smallest size
  // the panel lets itself be placed at.
  void ControlsFitAtTheSmallestSize_data() {
    QTest::addColumn<QRect>("main");  // a stand-in main window's client
    QTest::addColumn<panel::Arrangement>("arrangement");
    // The test's screen is 1920 x 1080.
    QTest::newRow("column, in a strip beside the window")
        << QRect(4, 30, 1600, 1000) << panel::Arrangement::kColumn;
    QTest::newRow("row, in a strip below the window")
        << QRect(4, 30, 1900, 800) << panel::Arrangement::kRow;
  }
  void ControlsFitAtTheSmallestSize() {
    QFETCH(QRect, main);
    QFETCH(panel::Arrangement, arrangement);
    BuildOnSimulator();
    window_->hide();
    QWidget stand_in;
    stand_in.setGeometry(main);
    stand_in.show();
    QVERIFY(QTest::qWaitForWindowExposed(&stand_in));
    panel_->ShowOnRequest(stand_in);
    QCOMPARE(panel_->arrangement(), arrangement);
    QVERIFY(!panel_->frameGeometry().intersects(stand_in.frameGeometry()));

    panel_->resize(panel_->minimumSize());
    panel_->layout()->activate();
    QList<QWidget*> controls;
    for (const char* name : {"LibraryLabel", "SimulatorGroup", "Trace",
                             "SaveTrace", "CopyTrace", "ClearTrace"}) {
      auto* control = panel_->findChild<QWidget*>(name);
      QVERIFY2(control != nullptr, name);
      QVERIFY2(control->width() >= control->minimumSizeHint().width() &&
                   control->height() >= control->minimumSizeHint().height(),
               name);
      QVERIFY2(panel_->rect().contains(control->geometry()), name);
      for (QWidget* other : controls) {
        QVERIFY2(
            !control->geometry().intersects(other->geometry()),
            qPrintable(control->objectName() + " over " + other->objectName()));
      }
      controls << control;
    }
    panel_->close();
  }

  void SaveWritesTheTraceOnlyWhereTheOperatorChose_data() {
    QTest::addColumn<QString>("answer");  // the dialog's; relative to a dir
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("report");
    QTest::newRow("chosen") << "trace.txt" << true << QString();
    QTest::newRow("cancelled") << "" << false << QString();
    QTest::newRow("folder gone")
        << "gone/trace.txt" << false
        << QStringLiteral("调用记录没有保存[The trace was not saved]：");
  }
  void SaveWritesTheTraceOnlyWhereTheOperatorChose() {
    QFETCH(QString, answer);
    QFETCH(bool, written);
    QFETCH(QString, report);
    fake_ = std::make_unique<fakes::FakeCardLibrary>();
    fake_->read_card = {0, "0000010001A3F2"};
    Build(fake_->table(), [](const char*) -> void* { return nullptr; });
    Click("Button3");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    int asked = 0;
    panel_->SetSavePathChooser([&] {
      ++asked;
      return answer.isEmpty() ? QString() : dir.filePath(answer);
    });

    panel_->findChild<QPushButton*>("SaveTrace")->click();

    QCOMPARE(asked, 1);
    QFile file(dir.filePath("trace.txt"));
    QCOMPARE(file.exists(), written);
    if (written) {
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(QString::fromUtf8(file.readAll()), panel_->TraceText() + "\n");
      QVERIFY(panel_->TraceText().contains("ReadCard = 0  (success)  port=1"));
    }
    QCOMPARE(QDir(dir.path())
                 .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
                 .size(),
             written ? 1 : 0);
    if (report.isEmpty()) {
      QVERIFY(panel_reports_.reports.empty());
    } else {
      QCOMPARE(panel_reports_.reports.size(), std::size_t{1});
      const app_test::Report& shown = panel_reports_.reports[0];
      QVERIFY2(Text(shown.text).startsWith(report), shown.text.c_str());
      QVERIFY(Text(shown.text).contains(dir.filePath(answer)));
      QCOMPARE(shown.icon, platform::ReportIcon::kError);
    }
  }

  void ErasedCardShowsWhatItIsNowBesideItsDeckName() {
    BuildOnSimulator();
    auto* choice = panel_->findChild<QComboBox*>("CardChoice");
    const int start_row = choice->findData(0);
    QVERIFY(choice->itemText(start_row).startsWith(
        QStringLiteral("开始的宾客卡[Start guest card]  现为[now]：客人卡 ")));
    Click("Button1");
    Click("Button3");  // the start card's hotel identifier, to erase it
    Click("BitBtn5");
    QCOMPARE(Text(reports_.reports.back().text), QStringLiteral("注销成功"));
    QCOMPARE(choice->itemText(start_row),
             QStringLiteral(
                 "开始的宾客卡[Start guest card]  现为[now]：空白卡 FFFFFFFF"));
  }

  // However narrow the panel, and on the style the program uses as on
  // Qt's usual one, the open card list shows every entry whole, on the
  // screen, with the panel at the screen's right edge.
  void OpenCardListShowsEveryEntryWhole_data() {
    QTest::addColumn<QString>("style");
    QTest::newRow("Windows") << QStringLiteral("Windows");
    QTest::newRow("Fusion") << QStringLiteral("Fusion");
  }
  void OpenCardListShowsEveryEntryWhole() {
    QFETCH(QString, style);
    const QString usual = QApplication::style()->name();
    const auto restore =
        qScopeGuard([&usual] { QApplication::setStyle(usual); });
    QApplication::setStyle(style);
    BuildOnSimulator();
    Click("Button1");
    Click("Button3");
    Click("BitBtn5");  // the start card erased: its entry changes
    auto* choice = panel_->findChild<QComboBox*>("CardChoice");
    panel_->resize(panel_->minimumSize());
    const QRect screen = panel_->screen()->availableGeometry();
    panel_->move(screen.right() - panel_->frameGeometry().width() + 1,
                 screen.top());
    panel_->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel_.get()));

    choice->showPopup();
    QAbstractItemView* list = choice->view();
    QTRY_VERIFY(list->isVisible());
    for (int row = 0; row < choice->count(); ++row) {
      const QModelIndex entry = choice->model()->index(row, 0);
      QVERIFY2(
          list->viewport()->width() >= list->sizeHintForIndex(entry).width(),
          qPrintable(choice->itemText(row)));
    }
    QVERIFY(screen.contains(list->window()->geometry()));
    choice->hidePopup();
    QTRY_VERIFY(!list->window()->isVisible());
    panel_->close();
  }

  void ClosingThePanelLeavesTheProgramAndF12BringsItBack() {
    BuildOnSimulator();
    panel_->BindShowKey(*window_);
    panel_->ShowOnRequest(*window_);
    QVERIFY(panel_->isVisible());
    QVERIFY(!panel_->testAttribute(Qt::WA_QuitOnClose));
    panel_->close();
    QVERIFY(!panel_->isVisible());
    QVERIFY(window_->isVisible());

    window_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
    QTest::keyClick(window_.get(), Qt::Key_F12);
    QTRY_VERIFY(panel_->isVisible());
  }

  void WrittenCardKeepsItsContentsInTheDeck() {
    BuildOnSimulator();
    Click("Button1");
    Click("Button3");
    auto* choice = panel_->findChild<QComboBox*>("CardChoice");
    const int blank_row = choice->findData(1);
    choice->setCurrentIndex(blank_row);
    emit choice->activated(blank_row);
    QVERIFY(choice->itemText(blank_row).endsWith("FFFFFFFF"));
    Click("BitBtn2");  // a guest card onto the blank card
    const std::string written = controls_->CardData(1);
    // The deck shows the card with its new serial.
    QVERIFY(choice->itemText(blank_row).endsWith(Text(written.substr(24, 8))));
    QCOMPARE(panel_->findChild<QLineEdit*>("FieldCardData")->text(),
             Text(written));
    QCOMPARE(window_->CardDataText(), written);

    const int start_row = choice->findData(0);
    choice->setCurrentIndex(start_row);
    emit choice->activated(start_row);
    choice->setCurrentIndex(blank_row);
    emit choice->activated(blank_row);
    reports_.reports.clear();
    Click("BitBtn3");
    QCOMPARE(window_->CardDataText(), written);
  }

 private:
  // As the program assembles them, but with the test's report box, so
  // every window the test opens is one it can close.
  void Build(const cardlib::CardLibraryTable& table,
             const std::function<void*(const char*)>& find_symbol) {
    library_ = std::make_unique<cardlib::CardLibrary>(table);
    panel_ = app::AttachEncoderPanel(*library_, "/somewhere/libQuabel.so",
                                     find_symbol, clock_, &panel_reports_);
    controls_ = cardlib::SimulatorControls::Find(find_symbol);
    window_ = std::make_unique<TForm1>(*library_, clock_, reports_);
    window_->show();
    reports_.reports.clear();
  }

  void BuildOnSimulator() {
    const cardlib::LoadedLibrary& bound = *loaded_.library;
    // Back to the start before the panel reads the deck.
    const auto controls = cardlib::SimulatorControls::Of(bound);
    QVERIFY(controls.has_value());
    controls->Reset();
    Build(bound.table(),
          [&bound](const char* name) { return bound.FindSymbol(name); });
    QVERIFY(controls_.has_value());
    QVERIFY(panel_->findChild<QLabel*>("LibraryLabel")
                ->text()
                .contains(QStringLiteral("模拟发卡器[Simulated encoder]")));
  }

  void Click(const char* name) {
    auto* button = window_->findChild<QPushButton*>(name);
    QVERIFY2(button != nullptr, name);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  // As the operator does: a click on a check box that does not show
  // `setting` yet, or the milliseconds typed and Enter.
  static void Operate(QWidget* control, int setting) {
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
      if (box->isChecked() != (setting != 0)) box->click();
      return;
    }
    auto* milliseconds = qobject_cast<QSpinBox*>(control);
    milliseconds->selectAll();
    QTest::keyClicks(milliseconds, QString::number(setting));
    QTest::keyClick(milliseconds, Qt::Key_Return);
  }

  static int Shown(const QWidget* control) {
    if (const auto* box = qobject_cast<const QCheckBox*>(control)) {
      return box->isChecked() ? 1 : 0;
    }
    return qobject_cast<const QSpinBox*>(control)->value();
  }

  int FaultNow(Fault fault) const {
    switch (fault) {
      case Fault::kReadFails:
        return controls_->ReadFails() ? 1 : 0;
      case Fault::kSlow:
        return controls_->Slow();
      case Fault::kNoAnswer:
        return controls_->NoAnswer() ? 1 : 0;
    }
    return -1;
  }

  void SetElsewhere(Fault fault, int setting) const {
    switch (fault) {
      case Fault::kReadFails:
        controls_->SetReadFails(setting != 0);
        break;
      case Fault::kSlow:
        controls_->SetSlow(setting);
        break;
      case Fault::kNoAnswer:
        controls_->SetNoAnswer(setting != 0);
        break;
    }
  }

  app_test::FixedClock clock_{kNow};
  app_test::RecordingReportBox reports_;
  app_test::RecordingReportBox panel_reports_;
  cardlib::LoadResult loaded_;
  std::optional<cardlib::SimulatorControls> controls_;
  std::unique_ptr<fakes::FakeCardLibrary> fake_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<app::EncoderPanel> panel_;
  std::unique_ptr<TForm1> window_;
};

QTEST_MAIN(EncoderPanelTest)
#include "encoder_panel_test.moc"
