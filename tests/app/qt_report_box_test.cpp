// The real report box: a modal QMessageBox over its owner with the given
// text, caption and icon and an OK button only.
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "app/qt_platform.h"

using platform::ReportIcon;

Q_DECLARE_METATYPE(platform::ReportIcon)

class QtReportBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowsAModalBoxUntilClosed_data() {
    QTest::addColumn<ReportIcon>("icon");
    QTest::addColumn<int>("box_icon");
    QTest::newRow("error") << ReportIcon::kError
                           << static_cast<int>(QMessageBox::Critical);
    QTest::newRow("warning")
        << ReportIcon::kWarning << static_cast<int>(QMessageBox::Warning);
    QTest::newRow("information") << ReportIcon::kInformation
                                 << static_cast<int>(QMessageBox::Information);
  }
  void ShowsAModalBoxUntilClosed() {
    QFETCH(ReportIcon, icon);
    QFETCH(int, box_icon);
    QWidget owner;
    owner.show();
    app::QtReportBox reports(&owner);

    // What the box looked like while it was open; filled by the timer.
    QString text;
    QString caption;
    int seen_icon = -1;
    QMessageBox::StandardButtons buttons;
    qsizetype button_count = 0;
    QWidget* parent = nullptr;
    bool modal = false;
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      closer.stop();
      text = box->text();
      caption = box->windowTitle();
      seen_icon = static_cast<int>(box->icon());
      buttons = box->standardButtons();
      button_count = box->buttons().size();
      parent = box->parentWidget();
      modal = box->isModal();
      box->button(QMessageBox::Ok)->click();
    });
    closer.start();

    reports.Show("第一行\n第二行", "提示", icon);

    QCOMPARE(text, QStringLiteral("第一行\n第二行"));
    QCOMPARE(caption, QStringLiteral("提示"));
    QCOMPARE(seen_icon, box_icon);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(button_count, qsizetype{1});
    QCOMPARE(parent, &owner);
    QVERIFY(modal);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
  }
};

QTEST_MAIN(QtReportBoxTest)
#include "qt_report_box_test.moc"
