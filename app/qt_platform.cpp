#include "app/qt_platform.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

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

}  // namespace

void QtReportBox::Show(std::string_view text, std::string_view caption,
                       platform::ReportIcon icon) {
  QMessageBox box(BoxIcon(icon), FromUtf8(caption), FromUtf8(text),
                  QMessageBox::Ok, owner_);
  box.setTextFormat(Qt::PlainText);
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
