// The exported C functions. Each goes to the desk's host when the process
// has joined one, and otherwise to the library's own encoder, under one
// lock.
#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "abi/quabel.h"
#include "abi/quabel_calls.h"
#include "abi/quabel_sim.h"
#include "desk/client.h"
#include "simulator/device.h"

namespace {

struct State {
  // The nine answer one call at a time, as a real encoder does: held for a
  // call's whole length, its waits on a fault included. The control
  // functions never take it, so a tester can always clear a fault.
  std::mutex one_call;
  std::mutex mutex;
  simulator::Device device;
  desk::Client desk{desk::ChooseEncoder(std::getenv("QUABEL_ENCODER"))};
};

State& TheState() {
  static State state;
  return state;
}

template <quabel::FunctionId id, std::size_t n>
int Serve(const std::array<quabel::RawArgument, n>& raw) {
  State& state = TheState();
  if (std::optional<int> status = state.desk.Call(id, raw)) return *status;
  std::lock_guard turn(state.one_call);
  // A slow encoder takes its time for each call once the call's turn has
  // come, as the desk's host does: two calls take it twice over.
  const auto started = state.device.clock().Now();
  std::unique_lock lock(state.mutex);
  state.device.AwaitAnswer(lock, started);
  return state.device.Call(id, raw);
}

// A control function: to the host, or to our own encoder's member
// `function`.
template <auto function, typename... A>
auto Control(const char* name, A... arguments) {
  State& state = TheState();
  const std::array<desk::ControlArgument, sizeof...(A)> crossing = {
      arguments...};
  if (std::optional<int> result = state.desk.Control(name, crossing)) {
    if constexpr (std::is_void_v<decltype((state.device.*
                                           function)(arguments...))>) {
      return;
    } else {
      return *result;
    }
  }
  std::lock_guard lock(state.mutex);
  return (state.device.*function)(arguments...);
}

}  // namespace

extern "C" {

// The nine, from their one list.
#define SIMULATOR_EXPORT(name)                                          \
  QUABEL_API int QUABEL_CALL name QUABEL_PARAMETERS(name) {             \
    return Serve<quabel::FunctionId::name>(QUABEL_RAW_ARGUMENTS(name)); \
  }
QUABEL_FUNCTIONS(SIMULATOR_EXPORT)
#undef SIMULATOR_EXPORT

// The control functions, one line each.
#define SIMULATOR_CONTROL(name, ...) \
  Control<&simulator::Device::name>(#name __VA_OPT__(, ) __VA_ARGS__)

QUABEL_API int QUABEL_CALL QuabelSim_DeckSize(void) {
  return SIMULATOR_CONTROL(QuabelSim_DeckSize);
}
QUABEL_API int QUABEL_CALL QuabelSim_CardName(int index, char* buf, int size) {
  return SIMULATOR_CONTROL(QuabelSim_CardName, index, buf, size);
}
QUABEL_API int QUABEL_CALL QuabelSim_CardData(int index, char* buf, int size) {
  return SIMULATOR_CONTROL(QuabelSim_CardData, index, buf, size);
}
QUABEL_API int QUABEL_CALL QuabelSim_CardInField(void) {
  return SIMULATOR_CONTROL(QuabelSim_CardInField);
}
QUABEL_API int QUABEL_CALL QuabelSim_PutCard(int index) {
  return SIMULATOR_CONTROL(QuabelSim_PutCard, index);
}
QUABEL_API int QUABEL_CALL QuabelSim_SetReadFails(int on) {
  return SIMULATOR_CONTROL(QuabelSim_SetReadFails, on);
}
QUABEL_API int QUABEL_CALL QuabelSim_ReadFails(void) {
  return SIMULATOR_CONTROL(QuabelSim_ReadFails);
}
QUABEL_API int QUABEL_CALL QuabelSim_SetSlow(int ms) {
  return SIMULATOR_CONTROL(QuabelSim_SetSlow, ms);
}
QUABEL_API int QUABEL_CALL QuabelSim_Slow(void) {
  return SIMULATOR_CONTROL(QuabelSim_Slow);
}
QUABEL_API int QUABEL_CALL QuabelSim_SetNoAnswer(int on) {
  return SIMULATOR_CONTROL(QuabelSim_SetNoAnswer, on);
}
QUABEL_API int QUABEL_CALL QuabelSim_NoAnswer(void) {
  return SIMULATOR_CONTROL(QuabelSim_NoAnswer);
}
// What a status means is this library's own knowledge, the same with or
// without a host, so it is answered here: it works with no host too.
QUABEL_API int QUABEL_CALL QuabelSim_StatusMeaning(const char* function,
                                                   int status, char* buf,
                                                   int size) {
  State& state = TheState();
  std::lock_guard lock(state.mutex);
  return state.device.QuabelSim_StatusMeaning(function, status, buf, size);
}
QUABEL_API void QUABEL_CALL QuabelSim_Reset(void) {
  SIMULATOR_CONTROL(QuabelSim_Reset);
}
QUABEL_API int QUABEL_CALL QuabelSim_FailNext(const char* function,
                                              int status) {
  return SIMULATOR_CONTROL(QuabelSim_FailNext, function, status);
}
QUABEL_API int QUABEL_CALL QuabelSim_PutData(const char* hex) {
  return SIMULATOR_CONTROL(QuabelSim_PutData, hex);
}
QUABEL_API int QUABEL_CALL QuabelSim_PendingFailures(char* buf, int size) {
  return SIMULATOR_CONTROL(QuabelSim_PendingFailures, buf, size);
}

#undef SIMULATOR_CONTROL

}  // extern "C"
