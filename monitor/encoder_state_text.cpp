/*
 * Words the encoder's state and the call it holds, for people and as JSON. EncoderStateAsText
 * joins the phrases of FaultsText and HeldCallText, while EncoderStateAsJsonLine writes the fields
 * one by one; both go through the same helpers for a function's name and the seconds waited.
 * Nothing is kept between calls.
 */
#include "monitor/encoder_state_text.h"

#include <chrono>

#include "cardlib/call_runner.h"
#include "platform/local_clock.h"
#include "trace/json_writer.h"

namespace monitor {
namespace {

std::string FunctionName(quabel::FunctionId function) {
  return std::string(quabel::Describe(function).name);
}

// Integer division drops the part second: 12999 ms reads as 12.
int WholeSeconds(const desk::HeldCall& held) { return held.waited_ms / 1000; }

// Takes started_us as microseconds since the system clock's epoch.
std::string StartOf(const desk::HeldCall& held) {
  return platform::LocalTimestamp(
      platform::LocalTimeOf(std::chrono::system_clock::time_point(
          std::chrono::microseconds(held.started_us))));
}

}  // namespace

std::string FaultsText(const desk::EncoderState& state) {
  std::string text;
  const auto add = [&text](const std::string& fault) {
    // The separator goes before each fault but the first, so none leads or trails.
    if (!text.empty()) text += "；";
    text += fault;
  };
  if (state.slow_ms > 0) {
    add("慢速[slow] " + std::to_string(state.slow_ms) + " ms");
  }
  if (state.no_answer) add("不应答[no answer]");
  if (state.read_fails) add("读卡失败[read fails]");
  for (const auto& [function, status] : state.fail_next) {
    add(FunctionName(function) + " 下次返回[next returns] " +
        std::to_string(status));
  }
  return text.empty() ? "无故障[no fault]" : text;
}

std::string HeldCallText(const desk::HeldCall& held) {
  return cardlib::UnansweredNote(FunctionName(held.function),
                                 WholeSeconds(held)) +
         "  pid " + std::to_string(held.pid) + "  " + held.program;
}

std::string ControlResultText(const cardlib::SimulatorControls& controls,
                              std::string_view control, int result) {
  std::string text = std::string(control) + " = " + std::to_string(result);
  // Without a known meaning the text ends after the number.
  if (const std::optional<std::string> meaning =
          controls.StatusMeaning(control, result)) {
    text += "  (" + *meaning + ")";
  }
  return text;
}

std::string EncoderStateAsText(const desk::EncoderState& state) {
  std::string text = "encoder: " + FaultsText(state) + "\n";
  if (state.held) text += "waiting: " + HeldCallText(*state.held) + "\n";
  return text;
}

std::string EncoderStateAsJsonLine(const desk::EncoderState& state) {
  std::string out;
  {
    // The enclosing scope matters: the objects are destroyed at its end, innermost first, before
    // out is read for the return.
    trace::JsonObject line(out);
    trace::JsonObject encoder(line.Key("encoder"));
    // The card in the field is told only here; the plain text leaves it out.
    encoder.Number("cardInField", state.card_in_field);
    encoder.Number("slowMs", state.slow_ms);
    encoder.Bool("noAnswer", state.no_answer);
    encoder.Bool("readFails", state.read_fails);
    {
      // Written even when no failure is set, whereas waiting is left out unless a call is held.
      trace::JsonObject fail_next(encoder.Key("failNext"));
      for (const auto& [function, status] : state.fail_next) {
        fail_next.Number(FunctionName(function), status);
      }
    }
    if (state.held) {
      trace::JsonObject waiting(encoder.Key("waiting"));
      waiting.String("function", FunctionName(state.held->function));
      waiting.Number("pid", state.held->pid);
      waiting.String("program", state.held->program);
      waiting.String("start", StartOf(*state.held));
      waiting.Number("seconds", WholeSeconds(*state.held));
    }
  }
  return out + "\n";
}

}  // namespace monitor
