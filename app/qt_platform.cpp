#include "app/qt_platform.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QObject>
#include <QString>
#include <QWidget>

#include "app/qt_text.h"

namespace app {
namespace {

QMessageBox::Icon BoxIcon(platform::ReportIcon icon) {
  switch (icon) {
    case platform::ReportIcon::kError:
      return QMessageBox::Critical;
    case platform::ReportIcon::kWarning:
      return QMessageBox::Warning;
    case platform::ReportIcon::kInformation:
      return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// Swallows the repeats of a key held down. Such a key was pressed before
// the box appeared: held by the operator, or left down by a tool that
// pressed Return on the previous box and could not release it once that
// box was gone. Qt answers a box on the press of Return, Enter or Escape,
// so each repeat would close the next box before anyone saw it.
class HeldKeyFilter : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress ||
        event->type() == QEvent::KeyRelease) {
      return static_cast<QKeyEvent*>(event)->isAutoRepeat();
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void QtReportBox::Show(std::string_view text, std::string_view caption,
                       platform::ReportIcon icon) {
  HeldKeyFilter held_keys;  // outlives the box
  QMessageBox box(BoxIcon(icon), FromUtf8(caption), FromUtf8(text),
                  QMessageBox::Ok, owner_);
  box.setTextFormat(Qt::PlainText);
  // On the box and on each of its parts: a key goes to the one with the
  // focus first.
  box.installEventFilter(&held_keys);
  for (QWidget* part : box.findChildren<QWidget*>()) {
    part->installEventFilter(&held_keys);
  }
  box.exec();
}

void QtBusyCursor::SetBusy() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtBusyCursor::SetNormal() { QApplication::restoreOverrideCursor(); }

void QtBusyCursor::RestoreAll() {
  while (QApplication::overrideCursor() != nullptr) {
    QApplication::restoreOverrideCursor();
  }
}

}  // namespace app
