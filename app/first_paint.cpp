/*
 * Delays an action until a window has drawn once. An event filter spots the window's first paint
 * event and posts a user event to itself; handling that event runs the action.
 */
#include "app/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <utility>

namespace app {
namespace {

class AfterFirstPaint : public QObject {
 public:
  AfterFirstPaint(QWidget& window, std::function<void()> action)
      : QObject(&window), action_(std::move(action)) {
    window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !posted_) {
      posted_ = true;
      QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    return QObject::eventFilter(watched, event);
  }

  void customEvent(QEvent* /*event*/) override {
    // Emptied before it is called, so a further custom event finds nothing to run.
    if (action_) std::exchange(action_, nullptr)();
  }

 private:
  std::function<void()> action_;
  bool posted_ = false;
};

}  // namespace

void RunAfterFirstPaint(QWidget& window, std::function<void()> action) {
  // Owned by the window, so it goes with it.
  new AfterFirstPaint(window, std::move(action));
}

}  // namespace app
