// Library calls off the window's thread. Each call runs on a thread of its
// own while the window's thread keeps taking its messages: painting and the
// system's messages are handled as ever, so the window stays drawn and never
// counts as "not responding"; the operator's keys and clicks on the main
// window are dropped until the call has answered, so nothing starts a second
// call or changes a control meanwhile. A call that has not answered for two
// seconds is said so in a note on the main window. Closing the main window
// while a call runs ends the program at once, whatever the library does.
#ifndef WIN32_CALL_RUNNER_H_
#define WIN32_CALL_RUNNER_H_

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cardlib/call_runner.h"
#include "platform/steady_clock.h"

namespace win32 {

class Win32CallRunner : public cardlib::CallRunner {
 public:
  // `main_window` and `clock`, which tells how long a call has waited, must
  // outlive the runner.
  explicit Win32CallRunner(
      HWND main_window,
      const platform::SteadyClock& clock = platform::TheSystemSteadyClock());
  ~Win32CallRunner() override;
  Win32CallRunner(const Win32CallRunner&) = delete;
  Win32CallRunner& operator=(const Win32CallRunner&) = delete;

  std::int32_t Run(std::string_view function,
                   const std::function<std::int32_t()>& call,
                   const std::function<void(int seconds)>& unanswered) override;

 private:
  static LRESULT CALLBACK WhileRunningProc(HWND window, UINT message,
                                           WPARAM wparam, LPARAM lparam,
                                           UINT_PTR id, DWORD_PTR data);
  // Handles what waits in the queue, but the operator's input to the main
  // window.
  void HandleWaitingMessages();
  bool IsHeldInput(const MSG& message) const;
  // Once a second while a call runs: the note, and who else is told.
  void CountSecond();
  void ShowNote(std::string_view function, int seconds);

  struct Worker;

  HWND main_window_;
  const platform::SteadyClock& clock_;
  // The call under way.
  std::string function_;
  const std::function<void(int seconds)>* unanswered_ = nullptr;
  platform::SteadyClock::TimePoint started_;
  HWND note_ = nullptr;  // only while a call has not answered
  HFONT note_font_ = nullptr;
  std::shared_ptr<Worker> worker_;  // from the first call on
};

}  // namespace win32

#endif  // WIN32_CALL_RUNNER_H_
