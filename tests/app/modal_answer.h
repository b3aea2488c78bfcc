// Clicking a button of the real window and answering the modal report box
// it brings up, as an operator would, for the tests that run the program
// under Xvfb.
#ifndef TESTS_APP_MODAL_ANSWER_H_
#define TESTS_APP_MODAL_ANSWER_H_

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QtTest>
#include <functional>

struct SeenBox {
  bool seen = false;
  QString text;
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  bool operator==(const SeenBox&) const = default;
};

// Clicks `control` (nothing when it is null) and answers the box it brings
// up with OK; `during`, if set, runs while the click is under way.
inline SeenBox ClickAndAnswer(QWidget* control,
                              const std::function<void()>& during = {}) {
  SeenBox seen;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    closer.stop();
    seen = {true, box->text(), box->windowTitle(), box->icon()};
    box->button(QMessageBox::Ok)->click();
  });
  closer.start();
  if (during) QTimer::singleShot(0, during);
  if (control != nullptr) QTest::mouseClick(control, Qt::LeftButton);
  closer.stop();
  return seen;
}

#endif  // TESTS_APP_MODAL_ANSWER_H_
