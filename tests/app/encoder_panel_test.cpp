// The encoder panel beside the window: the trace of every library call, and
// on the simulated encoder the card in the field and the read fault, each
// of which must lead the main window's buttons to the outcome the operator
// expects.
#include "app/encoder_panel.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "abi/quabel_sim.h"
#include "app/main_window.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "tests/app/window_fakes.h"
#include "tests/fixtures/fake_card_library.h"

namespace {

const platform::LocalDateTime kNow{2025, 1, 24, 9, 15, 42, 0};

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace

class EncoderPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    loaded_ = cardlib::LoadCardLibrary(QUABEL_LIBRARY_PATH);
    QVERIFY(loaded_.library != nullptr);
  }

  void cleanup() {
    window_.reset();
    panel_.reset();
    library_.reset();
    fake_.reset();
  }

  void TraceShowsEachCallAsPassedAndReturned() {
    fake_ = std::make_unique<fakes::FakeCardLibrary>();
    fake_->read_card = {0, "0000010001A3F2"};
    fake_->dll_version = {0, std::string(257, 'V')};  // no NUL at all
    Build(fake_->table(), std::nullopt);

    Click("Button3");
    Click("BitBtn6");

    const QStringList lines = panel_->TraceText().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].endsWith("ReadCard(port=1) = 0  (success)"),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("    cardHexStr -> \"0000010001A3F2\" "
                                      "[30 30 30 30 30 31 30 30 30 31 41 33 "
                                      "46 32]"));
    QVERIFY(lines[2].endsWith("GetDLLVersion() = 0  (success)"));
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
                                 "FieldCardData", "LibraryLabel", "ReadFails",
                                 "SimulatorGroup", "Trace"}));
  }

  void ClosingThePanelLeavesTheProgramAndF12BringsItBack() {
    BuildOnSimulator();
    panel_->BindShowKey(*window_);
    panel_->ShowBeside(*window_);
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
  void Build(const cardlib::CardLibraryTable& table,
             std::optional<cardlib::SimulatorControls> controls) {
    controls_ = controls;
    library_ = std::make_unique<cardlib::CardLibrary>(table);
    panel_ = std::make_unique<app::EncoderPanel>("/somewhere/libQuabel.so",
                                                 controls, clock_);
    library_->SetObserver(panel_.get());
    window_ = std::make_unique<TForm1>(*library_, clock_, reports_);
    window_->show();
    reports_.reports.clear();
  }

  void BuildOnSimulator() {
    const cardlib::LoadedLibrary& bound = *loaded_.library;
    reinterpret_cast<QuabelSim_Reset_fn>(bound.FindSymbol("QuabelSim_Reset"))();
    const auto controls = cardlib::SimulatorControls::Find(
        [&bound](const char* name) { return bound.FindSymbol(name); });
    QVERIFY(controls.has_value());
    Build(bound.table(), controls);
    QVERIFY(panel_->findChild<QLabel*>("LibraryLabel")
                ->text()
                .contains(QStringLiteral("模拟发卡器[Simulated encoder]")));
  }

  void Click(const char* name) {
    auto* button = window_->findChild<QPushButton*>(name);
    QVERIFY2(button != nullptr, name);
    QTest::mouseClick(button, Qt::LeftButton);
  }

  app_test::FixedClock clock_{kNow};
  app_test::RecordingReportBox reports_;
  cardlib::LoadResult loaded_;
  std::optional<cardlib::SimulatorControls> controls_;
  std::unique_ptr<fakes::FakeCardLibrary> fake_;
  std::unique_ptr<cardlib::CardLibrary> library_;
  std::unique_ptr<app::EncoderPanel> panel_;
  std::unique_ptr<TForm1> window_;
};

QTEST_MAIN(EncoderPanelTest)
#include "encoder_panel_test.moc"
