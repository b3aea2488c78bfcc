// The real report box: a modal QMessageBox over its owner with the given
// text, caption and icon and an OK button only, which a held key does not
// close unseen.
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "app/qt_platform.h"

using platform::ReportIcon;

Q_DECLARE_METATYPE(platform::ReportIcon)

namespace {

// Hands the modal box to `act` once it shows and `ready` holds for it;
// `poll` must live until then.
void OnceTheBox(QTimer& poll, const std::function<bool(QMessageBox*)>& ready,
                const std::function<void(QMessageBox*)>& act) {
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&poll, ready, act] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible() || !ready(box)) return;
    poll.stop();
    act(box);
  });
  poll.start();
}

void OnceTheBoxIsOpen(QTimer& poll,
                      const std::function<void(QMessageBox*)>& act) {
  OnceTheBox(
      poll, [](QMessageBox*) { return true; }, act);
}

// A shown box takes keys only once the window system has made it the
// active window, which it does in its own time: only then does its button
// hold the focus. A key sent before that reaches the box itself, where
// Space does nothing.
void OnceTheBoxTakesKeys(QTimer& poll,
                         const std::function<void(QMessageBox*)>& act) {
  OnceTheBox(
      poll,
      [](QMessageBox* box) {
        return QApplication::focusWidget() == box->button(QMessageBox::Ok);
      },
      act);
}

}  // namespace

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
    OnceTheBoxIsOpen(closer, [&](QMessageBox* box) {
      text = box->text();
      caption = box->windowTitle();
      seen_icon = static_cast<int>(box->icon());
      buttons = box->standardButtons();
      button_count = box->buttons().size();
      parent = box->parentWidget();
      modal = box->isModal();
      box->button(QMessageBox::Ok)->click();
    });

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

  // A key held down from before the box appeared reaches it only as the
  // keyboard's repeats (a tool that pressed Return on the previous box and
  // never got to release it leaves the key held so); they must not answer
  // the box, or every later box would close before anyone saw it. A fresh
  // press does.
  void HeldKeyDoesNotCloseTheBox_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << static_cast<int>(Qt::Key_Return);
    QTest::newRow("Enter") << static_cast<int>(Qt::Key_Enter);
    QTest::newRow("Escape") << static_cast<int>(Qt::Key_Escape);
    QTest::newRow("Space") << static_cast<int>(Qt::Key_Space);
  }
  void HeldKeyDoesNotCloseTheBox() {
    QFETCH(int, key);
    QWidget owner;
    owner.show();
    app::QtReportBox reports(&owner);

    bool open_after_repeats = false;
    QTimer closer;
    OnceTheBoxTakesKeys(closer, [&](QMessageBox* box) {
      QPointer<QMessageBox> alive = box;
      QWidget* focus = QApplication::focusWidget();
      const auto key_event = [&](QEvent::Type type, bool repeated) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), repeated);
        QApplication::sendEvent(focus, &event);
      };
      for (int i = 0; i < 3 && alive; ++i) {
        key_event(QEvent::KeyRelease, true);
        key_event(QEvent::KeyPress, true);
      }
      open_after_repeats = alive && alive->isVisible();
      if (!alive) return;
      // Let go of the held key, then press it afresh.
      key_event(QEvent::KeyRelease, false);
      key_event(QEvent::KeyPress, false);
      key_event(QEvent::KeyRelease, false);
    });

    reports.Show("第一行", "提示", platform::ReportIcon::kWarning);

    QVERIFY(open_after_repeats);
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
  }
};

QTEST_MAIN(QtReportBoxTest)
#include "qt_report_box_test.moc"
