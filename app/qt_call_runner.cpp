#include "app/qt_call_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "app/qt_text.h"
#include "form/tform1.h"

namespace app {
namespace {

// What the operator does, as opposed to what the system asks (paint,
// expose, resize, focus, close).
bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

// Shared by the call's thread and the window's: the call's thread may
// outlive the runner when the program ends while the call hangs.
struct Answer {
  std::int32_t status = 0;
  QPointer<QEventLoop> loop;  // touched on the window's thread only
};

}  // namespace

QtCallRunner::QtCallRunner(QWidget& main_window,
                           const platform::SteadyClock& clock)
    : main_window_(main_window), clock_(clock) {}

std::int32_t QtCallRunner::Run(
    std::string_view function, const std::function<std::int32_t()>& call,
    const std::function<void(int seconds)>& unanswered) {
  auto answer = std::make_shared<Answer>();
  QEventLoop loop;
  answer->loop = &loop;
  QApplication::instance()->installEventFilter(this);

  // Ticks on each whole second of the wait; a late tick under load tells
  // the seconds as they are and the next one keeps to the whole seconds.
  const auto started = clock_.Now();
  QTimer each_second;
  each_second.setTimerType(Qt::PreciseTimer);
  each_second.setSingleShot(true);
  const auto arm = [&] {
    const auto waited = clock_.Now() - started;
    const auto next = std::chrono::floor<std::chrono::seconds>(waited) +
                      std::chrono::seconds(1);
    each_second.start(
        std::chrono::ceil<std::chrono::milliseconds>(next - waited));
  };
  connect(&each_second, &QTimer::timeout, this, [&] {
    const auto waited =
        std::chrono::floor<std::chrono::seconds>(clock_.Now() - started);
    if (waited >= cardlib::kUnansweredAfter) {
      const int seconds = static_cast<int>(waited.count());
      ShowNote(function, seconds);
      unanswered(seconds);
    }
    arm();
  });
  arm();

  // The call and what it refers to stay valid: this function returns only
  // once the call has answered, or the process ends first.
  std::thread([answer, call] {
    const std::int32_t status = call();
    QMetaObject::invokeMethod(
        QApplication::instance(),
        [answer, status] {
          answer->status = status;
          if (!answer->loop.isNull()) answer->loop->quit();
        },
        Qt::QueuedConnection);
  }).detach();
  loop.exec();

  each_second.stop();
  QApplication::instance()->removeEventFilter(this);
  delete note_;
  note_ = nullptr;
  return answer->status;
}

bool QtCallRunner::InMainWindow(QObject* object) const {
  if (const auto* widget = qobject_cast<QWidget*>(object)) {
    return widget->window() == &main_window_;
  }
  if (object == main_window_.windowHandle()) return true;
  // A shortcut belongs to the widget it was made on.
  for (QObject* owner = object; owner != nullptr; owner = owner->parent()) {
    if (owner == &main_window_) return true;
  }
  return false;
}

bool QtCallRunner::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Close &&
      (watched == &main_window_ || watched == main_window_.windowHandle())) {
    // The call may never answer, and nothing is to be kept: out at once,
    // without waiting for the library or writing anything on the way.
    std::_Exit(0);
  }
  if (IsInput(event->type()) && InMainWindow(watched)) return true;
  return QObject::eventFilter(watched, event);
}

void QtCallRunner::ShowNote(std::string_view function, int seconds) {
  if (note_ == nullptr) {
    note_ = new QLabel(&main_window_);
    note_->setObjectName(QStringLiteral("UnansweredNote"));
    const form::Place& place = form::kUnansweredNotePlace;
    note_->setGeometry(place.left, place.top, place.width, place.height);
    QFont font(FromUtf8(form::kUnansweredNoteFont.face));
    font.setPixelSize(form::kUnansweredNoteFont.pixel_height);
    note_->setFont(font);
    QPalette palette = note_->palette();
    palette.setColor(QPalette::WindowText,
                     QColor::fromRgb(form::kUnansweredNoteColour.rgb));
    note_->setPalette(palette);
    note_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    note_->setFocusPolicy(Qt::NoFocus);
    note_->setAttribute(Qt::WA_TransparentForMouseEvents);
    note_->show();
  }
  note_->setText(FromUtf8(cardlib::UnansweredNote(function, seconds)));
}

}  // namespace app
