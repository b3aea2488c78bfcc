// How the program waits for one library call. A call may take seconds, or
// never answer, when the encoder waits for a card or has been unplugged;
// each front end runs it off its window's thread and keeps the window drawn
// meanwhile. Without a runner the call runs right where it is made, as the
// command line and the tests want it.
#ifndef CARDLIB_CALL_RUNNER_H_
#define CARDLIB_CALL_RUNNER_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace cardlib {

// From this long on, a call that has not answered is said so, once a
// second.
inline constexpr std::chrono::seconds kUnansweredAfter{2};

class CallRunner {
 public:
  virtual ~CallRunner() = default;

  // Runs `call`, the library function `function`, and returns its status
  // once it has answered. While it has not, `unanswered` is told how many
  // whole seconds it has waited, each second from kUnansweredAfter on. Both
  // are called on the runner's own thread, never on the call's.
  virtual std::int32_t Run(
      std::string_view function, const std::function<std::int32_t()>& call,
      const std::function<void(int seconds)>& unanswered) = 0;
};

// "ReadCard 未应答，已等 3 秒[No answer for 3 s]": what the window shows
// while `function` has not answered for `seconds` seconds.
std::string UnansweredNote(std::string_view function, int seconds);

}  // namespace cardlib

#endif  // CARDLIB_CALL_RUNNER_H_
