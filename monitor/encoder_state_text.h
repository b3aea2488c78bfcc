// The encoder's state beside the calls, as the monitors and `quabel watch`
// show it: the faults set by any program, and the call they hold.
#ifndef MONITOR_ENCODER_STATE_TEXT_H_
#define MONITOR_ENCODER_STATE_TEXT_H_

#include <string>
#include <string_view>

#include "cardlib/simulator_controls.h"
#include "desk/protocol.h"

namespace monitor {

// "慢速[slow] 250 ms；不应答[no answer]；GuestCard 下次返回[next returns] -3",
// or "无故障[no fault]".
std::string FaultsText(const desk::EncoderState& state);

// "ReadCard 未应答，已等 12 秒[No answer for 12 s]  pid 4242  my_desk": a
// held call, as a row that says it waits.
std::string HeldCallText(const desk::HeldCall& held);

// "QuabelSim_PutData = -17  (Not a card data string ...)": what a control
// of the monitor's fault column returned, with its meaning where `controls`
// know one.
std::string ControlResultText(const cardlib::SimulatorControls& controls,
                              std::string_view control, int result);

// `quabel watch`'s lines for `state`: its faults, and the held call when
// there is one.
std::string EncoderStateAsText(const desk::EncoderState& state);
// The same as one JSON object and "\n": {"encoder":{...}}, with "waiting"
// when a call is held.
std::string EncoderStateAsJsonLine(const desk::EncoderState& state);

}  // namespace monitor

#endif  // MONITOR_ENCODER_STATE_TEXT_H_
