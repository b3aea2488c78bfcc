// The reference for start-up time and memory: a plain Qt window with as many
// controls of the same kinds as the main window (14 labels, 11 buttons,
// 4 edits, 4 group boxes, 2 date edits), in the same style, placed without
// layouts, and no library, fonts or second window. Quits on its first paint.
#include <QApplication>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "bench/first_paint.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Windows"));

  QWidget window;
  window.setWindowTitle(QStringLiteral("Reference"));
  window.setFixedSize(955, 590);

  QGroupBox* boxes[4];
  for (int i = 0; i < 4; ++i) {
    boxes[i] = new QGroupBox(QStringLiteral("Group %1").arg(i + 1), &window);
    boxes[i]->setGeometry(8 + (i % 2) * 570, 48 + (i / 2) * 280, 560, 270);
  }
  for (int i = 0; i < 14; ++i) {
    auto* label =
        new QLabel(QStringLiteral("Label number %1").arg(i + 1), boxes[i % 4]);
    label->setGeometry(16, 24 + (i / 4) * 30, 200, 24);
  }
  for (int i = 0; i < 11; ++i) {
    auto* button =
        new QPushButton(QStringLiteral("Button %1").arg(i + 1), boxes[i % 4]);
    button->setGeometry(230, 24 + (i / 4) * 36, 300, 33);
  }
  for (int i = 0; i < 4; ++i) {
    auto* edit = new QLineEdit(QStringLiteral("Edit %1").arg(i + 1), boxes[i]);
    edit->setGeometry(16, 150, 200, 24);
  }
  auto* date = new QDateTimeEdit(QDate(2030, 1, 2), boxes[0]);
  date->setDisplayFormat(QStringLiteral("yyyy/M/d"));
  date->setCalendarPopup(true);
  date->setGeometry(16, 190, 121, 22);
  auto* time = new QDateTimeEdit(QTime(12, 34), boxes[0]);
  time->setDisplayFormat(QStringLiteral("HH:mm"));
  time->setGeometry(150, 190, 73, 22);

  bench::QuitAfterFirstPaint(window);
  window.show();
  return QApplication::exec();
}
