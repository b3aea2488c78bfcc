/*
 * Words the notice for a call still waiting, giving the same seconds in Chinese and in English.
 */
#include "cardlib/call_runner.h"

#include <string>

namespace cardlib {

std::string UnansweredNote(std::string_view function, int seconds) {
  const std::string count = std::to_string(seconds);
  return std::string(function) + " 未应答，已等 " + count +
         " 秒[No answer for " + count + " s]";
}

}  // namespace cardlib
