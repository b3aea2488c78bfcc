// Library calls off the window's thread. Each call runs on a thread of its
// own while the window's thread goes on painting and handling the system's
// events; the main window takes no input until the call has answered, so
// no click or key starts a second call or changes a control meanwhile. A
// call that has not answered for two seconds is said so in a note on the
// main window. Closing the main window while a call runs ends the program
// at once, whatever the library is doing.
#ifndef APP_QT_CALL_RUNNER_H_
#define APP_QT_CALL_RUNNER_H_

#include <QObject>
#include <cstdint>
#include <functional>
#include <string_view>

#include "cardlib/call_runner.h"
#include "platform/steady_clock.h"

class QLabel;
class QWidget;

namespace app {

class QtCallRunner : public QObject, public cardlib::CallRunner {
  Q_OBJECT

 public:
  // `main_window` and `clock`, which tells how long a call has waited, must
  // outlive the runner.
  explicit QtCallRunner(
      QWidget& main_window,
      const platform::SteadyClock& clock = platform::TheSystemSteadyClock());

  std::int32_t Run(std::string_view function,
                   const std::function<std::int32_t()>& call,
                   const std::function<void(int seconds)>& unanswered) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // True for what belongs to the main window: its widgets, its system
  // window and its shortcuts.
  bool InMainWindow(QObject* object) const;
  void ShowNote(std::string_view function, int seconds);

  QWidget& main_window_;
  const platform::SteadyClock& clock_;
  QLabel* note_ = nullptr;  // only while a call has not answered
};

}  // namespace app

#endif  // APP_QT_CALL_RUNNER_H_
