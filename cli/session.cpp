/*
 * Carries out steps one at a time against a library and writes each result through `write_`.
 * RunCall fills in left-out inputs, opens the port or reads the card where needed, and makes the
 * call; RunSim drives the simulator controls. Library calls go through Call, which times and
 * reports them, the automatic ones included. `port_open_` is the state that lasts between steps: a
 * successful initializeUSB sets it and a simulator reset clears it.
 */
#include "cli/session.h"

#include <chrono>
#include <sstream>
#include <utility>
#include <vector>

#include "abi/quabel_sim.h"
#include "cli/commands.h"
#include "cli/sim_report.h"
#include "panel/call_trace.h"
#include "platform/local_clock.h"

namespace cli {
namespace {

using quabel::FunctionId;

// The window's port: what "port" stands for when left out.
std::int32_t DefaultPort() {
  // Taken from ReadCard's "port" argument, so the default is kept in one place; value() throws if
  // ReadCard had no such argument.
  const quabel::Function& read = quabel::Describe(FunctionId::ReadCard);
  return DefaultFor(read.arguments[read.Find("port").value()]).number;
}

}  // namespace

std::string Session::SimRefusal(std::string_view action,
                                std::string_view control, int status) const {
  // `action` is the word the user typed and goes into the message; `control` is the name the
  // simulator knows its statuses by. Needs `simulator_` to be set, which RunSim has checked before
  // it calls this.
  std::string refusal =
      "sim: " + std::string(action) + " returned " + std::to_string(status);
  if (std::optional<std::string> meaning =
          simulator_->StatusMeaning(control, status)) {
    refusal += " (" + *meaning + ")";
  }
  return refusal;
}

Session::Session(const Library& library, Format format, bool open_port,
                 std::function<void(std::string_view)> write)
    : calls_(library.table),
      simulator_(library.simulator),
      format_(format),
      open_port_(open_port),
      write_(std::move(write)) {}

StepOutcome Session::Run(const Step& step, std::optional<std::size_t> line) {
  if (const auto* call = std::get_if<CallStep>(&step)) {
    return RunCall(*call, line);
  }
  return RunSim(std::get<SimStep>(step), line);
}

std::optional<std::string> StatusMeaningOf(
    const std::optional<cardlib::SimulatorControls>& simulator,
    const cardlib::CallRecord& record) {
  if (!record.called) return std::nullopt;
  std::optional<std::string> meaning;
  // The simulator's own explanation wins; the panel's table answers when there is no simulator or
  // it has nothing to say.
  if (simulator) {
    meaning = simulator->StatusMeaning(record.function, record.status);
  }
  if (!meaning) meaning = panel::StatusMeaning(record.function, record.status);
  return meaning;
}

std::optional<std::string> Session::Meaning(
    const cardlib::CallRecord& record) const {
  return StatusMeaningOf(simulator_, record);
}

std::string Session::Failure(const cardlib::CallRecord& record) const {
  // Tested before `called`, since the more exact reason would otherwise be lost in the plain "was
  // not called".
  if (record.missing) {
    return record.function + " was not called: the library lacks it";
  }
  if (!record.called) return record.function + " was not called";
  std::string failure =
      record.function + " returned " + std::to_string(record.status);
  if (const std::optional<std::string> meaning = Meaning(record)) {
    failure += " (" + *meaning + ")";
  }
  return failure;
}

cardlib::CallRecord Session::Call(FunctionId function,
                                  std::span<const cardlib::CallInput> inputs,
                                  bool automatic,
                                  std::optional<std::size_t> line) {
  const platform::LocalDateTime at = platform::LocalNow();
  // Two clocks: local time says when the call was made, the steady one how long it took, so
  // setting the system clock meanwhile cannot distort the duration.
  const auto started = std::chrono::steady_clock::now();
  cardlib::CallRecord record = calls_.Call(function, inputs);
  const std::chrono::duration<double, std::milli> took =
      std::chrono::steady_clock::now() - started;
  // Done for any successful open, the user's own or an automatic one, so that a script that opens
  // the port itself does not get it opened again.
  if (function == FunctionId::initializeUSB && record.called &&
      record.status == QUABEL_OK) {
    port_open_ = true;
  }
  write_(trace::FormatCall(
      {record, at, took.count(), Meaning(record), automatic, line}, format_));
  return record;
}

// Collects the inputs first, then opens the port, then reads the card, then makes the call. Each
// stage can end the step, and the failure text then names the call that failed and the one that
// was not made.
StepOutcome Session::RunCall(const CallStep& step,
                             std::optional<std::size_t> line) {
  const quabel::Function& function = quabel::Describe(step.function);
  std::vector<cardlib::CallInput> inputs;
  inputs.reserve(step.inputs.size());
  std::optional<std::size_t> card_on_encoder;  // the input it fills
  std::int32_t port = DefaultPort();
  std::size_t next = 0;
  for (const quabel::Argument& argument : function.arguments) {
    if (!argument.input()) continue;
    // `step.inputs` has one place per input argument, empty where it was left out. `next` moves
    // only for inputs, so output arguments between them do not shift the count.
    const std::optional<cardlib::CallInput>& given = step.inputs[next++];
    if (given) {
      inputs.push_back(*given);
    } else {
      const InputDefault fallback = DefaultFor(argument);
      switch (fallback.fallback) {
        case Fallback::kNumber:
          inputs.emplace_back(fallback.number);
          break;
        case Fallback::kNow:
          inputs.emplace_back(cardlib::LibraryText::FromUtf8(
              platform::TenDigitDateTime(platform::LocalNow())));
          break;
        case Fallback::kCardOnEncoder:
          // The size before the append is the index of the empty placeholder that follows; the
          // card's data replaces it once the port is open.
          card_on_encoder = inputs.size();
          inputs.emplace_back(cardlib::LibraryText::FromLibrary(""));
          break;
        case Fallback::kNone:
          // Reading the command refused it already; the call layer
          // refuses inputs that do not match as well.
          break;
      }
    }
    // Remembers the port this command will use, given or default, so that the automatic open uses
    // the same one.
    if (argument.name == "port" && !inputs.empty()) {
      port = std::get<std::int32_t>(inputs.back());
    }
  }

  // A function the library may lack and lacks: said before the port is
  // opened for it.
  if (!calls_.Has(step.function)) {
    // Still goes through Call, so the attempt is reported like other calls.
    return {false, Failure(Call(step.function, inputs, false, line))};
  }
  // Reading the card for a left-out input needs the port as well, even if the function itself does
  // not.
  const bool needs_port = OpensPort(step.function) || card_on_encoder;
  if (needs_port && open_port_ && !port_open_) {
    const cardlib::CallInput open[] = {port};
    const cardlib::CallRecord opened =
        Call(FunctionId::initializeUSB, open, true, line);
    // Call has set `port_open_` if the open succeeded, so the flag is the test and the record
    // serves the message.
    if (!port_open_) {
      return {false, Failure(opened) + "; " + std::string(function.name) +
                         " was not called"};
    }
  }
  if (card_on_encoder) {
    const cardlib::CallInput read_inputs[] = {DefaultPort()};
    cardlib::CallRecord read =
        Call(FunctionId::ReadCard, read_inputs, true, line);
    if (!read.called || read.status != QUABEL_OK) {
      return {false, Failure(read) + "; " + std::string(function.name) +
                         " was not called"};
    }
    // The bytes are passed on as the library gave them, with no conversion to UTF-8 and back.
    inputs[*card_on_encoder] = cardlib::LibraryText::FromLibrary(
        std::move(read.outputs.front().bytes));
  }
  const cardlib::CallRecord record = Call(step.function, inputs, false, line);
  if (!record.called || record.status != QUABEL_OK) {
    return {false, Failure(record)};
  }
  return {};
}

// Cases that need their own output write it and return; the plain switches, fail-next and reset
// break out to the shared write at the end. A refused control returns before anything is written.
StepOutcome Session::RunSim(const SimStep& step,
                            std::optional<std::size_t> line) {
  // Checked before the run starts; a library without controls never
  // gets here.
  if (!simulator_) return {false, "the library has no simulator controls"};
  const cardlib::SimulatorControls& sim = *simulator_;
  switch (step.action) {
    case SimStep::Action::kCards: {
      DeckReport deck;
      for (int i = 0; i < sim.DeckSize(); ++i) {
        deck.cards.push_back({i, sim.CardName(i), sim.CardData(i)});
      }
      deck.in_field = sim.CardInField();
      deck.read_fails = sim.ReadFails();
      deck.slow_ms = sim.Slow();
      deck.no_answer = sim.NoAnswer();
      std::istringstream pending(sim.PendingFailures());
      PendingFailure failure;
      // The pending failures come as text, name and status in turn: "ReadCard 5 GuestCard 7" gives
      // two entries. The loop ends at the first pair that cannot be read whole.
      while (pending >> failure.function >> failure.status) {
        deck.fail_next.push_back(failure);
      }
      write_(FormatDeck(deck, format_, line));
      return {};
    }
    case SimStep::Action::kPut:
      if (!sim.PutCard(step.card)) {
        return {false,
                "sim: no card " + std::to_string(step.card) + " in the deck"};
      }
      // A negative number leaves the field empty and has no name to look up, so the name is passed
      // empty.
      write_(FormatSimChange(
          step, step.card >= 0 ? sim.CardName(step.card) : std::string(),
          format_, line));
      return {};
    case SimStep::Action::kReadFails:
      sim.SetReadFails(step.on);
      break;
    case SimStep::Action::kSlow:
      sim.SetSlow(step.ms);
      break;
    case SimStep::Action::kHang:
      sim.SetNoAnswer(step.on);
      break;
    case SimStep::Action::kReset:
      sim.Reset();
      // The simulated port is closed again: the next card command opens
      // it.
      port_open_ = false;
      break;
    case SimStep::Action::kFailNext: {
      const std::string function(quabel::Describe(*step.function).name);
      // Zero means accepted; any other status enters the branch and becomes the refusal.
      if (const int status = sim.FailNext(function, step.status)) {
        return {false, SimRefusal("fail-next", "QuabelSim_FailNext", status)};
      }
      break;
    }
    case SimStep::Action::kPutData: {
      if (const int status = sim.PutData(step.card_data)) {
        return {false, SimRefusal("put-data", "QuabelSim_PutData", status),
                status == QUABEL_SIM_BAD_CARD_DATA};
      }
      // The step does not say where the card was laid, so a copy gets the index from the
      // simulator, which is known only after PutData has succeeded.
      SimStep laid = step;
      laid.card = sim.CardInField();
      write_(FormatSimChange(laid, sim.CardName(laid.card), format_, line));
      return {};
    }
  }
  write_(FormatSimChange(step, {}, format_, line));
  return {};
}

}  // namespace cli
