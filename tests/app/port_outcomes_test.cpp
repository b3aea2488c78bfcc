// The port, buzzer and version buttons through the window, against the fake
// library: what the operator is told for each status.
#include <QPushButton>
#include <QTest>

#include "platform/gb2312.h"
#include "tests/app/window_fakes.h"

using platform::ReportIcon;

// Lets a QVariant hold ReportIcon, which is how addColumn and QFETCH carry the icon column; it has
// to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(platform::ReportIcon)

class PortOutcomesTest : public QObject, app_test::FakeLibraryWindow {
  Q_OBJECT

 public:
  PortOutcomesTest() : FakeLibraryWindow({2025, 1, 24, 9, 15, 0, 0}) {}

 private slots:
  // Qt Test runs this pair around every data row as well as every plain test, so the exact call
  // and report counts below are per row.
  void init() { OpenWindow(); }
  void cleanup() { CloseWindow(); }

  void OpenPortReports_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("text");
    QTest::addColumn<ReportIcon>("icon");
    QTest::newRow("opened")
        << 0 << QStringLiteral("打开USB成功") << ReportIcon::kInformation;
    // A non-zero status is put on a second line of the text: 3 gives the failure message, a
    // newline, then "3".
    QTest::newRow("failed 3")
        << 3 << QStringLiteral("打开USB失败\n3") << ReportIcon::kWarning;
    // A negative status counts as a failure too and keeps its sign in the text.
    QTest::newRow("failed -1")
        << -1 << QStringLiteral("打开USB失败\n-1") << ReportIcon::kWarning;
  }
  void OpenPortReports() {
    QFETCH(int, status);
    QFETCH(QString, text);
    QFETCH(ReportIcon, icon);
    fake_->initialize_usb.status = status;

    Click("Button1");

    QCOMPARE(fake_->CallCount("initializeUSB"), 1);
    // Must come before reports[0] is read: a failed QCOMPARE returns from the test, so an empty
    // list is never indexed.
    QCOMPARE(reports_->reports.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(reports_->reports[0].text), text);
    QCOMPARE(QString::fromStdString(reports_->reports[0].caption),
             QStringLiteral("提示"));
    QCOMPARE(reports_->reports[0].icon, icon);
  }

  // A successful open does not turn the next click into a no-op: each click makes its own library
  // call and its own report.
  void OpeningTwiceOpensTwice() {
    Click("Button1");
    Click("Button1");
    QCOMPARE(fake_->CallCount("initializeUSB"), 2);
    QCOMPARE(reports_->reports.size(), std::size_t{2});
  }

  void SilentOutcomes_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("function");
    QTest::addColumn<int>("status");
    QTest::newRow("buzzer sounds") << "BitBtn1"
                                   << "Buzzer" << 0;
    QTest::newRow("buzzer fails") << "BitBtn1"
                                  << "Buzzer" << 2;
    QTest::newRow("version fails") << "BitBtn6"
                                   << "GetDLLVersion" << 1;
  }
  void SilentOutcomes() {
    QFETCH(QString, button);
    QFETCH(QString, function);
    QFETCH(int, status);
    fake_->buzzer.status = status;
    // The version text is filled in even for status 1, so the row shows that a failed query
    // reports nothing although text is there.
    fake_->dll_version = {status, "V9"};

    Click(button);

    QCOMPARE(fake_->CallCount(function.toStdString()), 1);
    QVERIFY(reports_->reports.empty());
  }

  void VersionIsShownDecoded() {
    // The fake hands over GB2312 bytes, so the Chinese text matches below only if the window
    // decodes them.
    const std::optional<std::string> version =
        platform::EncodeGb2312("模拟发卡器V1");
    QVERIFY(version.has_value());
    fake_->dll_version = {0, *version};

    Click("BitBtn6");

    QCOMPARE(reports_->reports.size(), std::size_t{1});
    QCOMPARE(QString::fromStdString(reports_->reports[0].text),
             QStringLiteral("DLL版本号：模拟发卡器V1"));
    QCOMPARE(reports_->reports[0].icon, ReportIcon::kInformation);
  }

 private:
  void Click(const QString& button) {
    auto* control = window_->findChild<QPushButton*>(button);
    // A failed check here leaves only Click, before the null button is used; the calling test
    // still runs on to its own comparisons.
    QVERIFY(control != nullptr);
    QTest::mouseClick(control, Qt::LeftButton);
  }
};

QTEST_MAIN(PortOutcomesTest)
#include "port_outcomes_test.moc"
