/*
 * Turns the messages of a joined program into work on the one encoder and keeps the monitors
 * informed. TakeMessage insists on a hello, then answers controls itself, passes records on, and
 * hands checked calls to the system's own queue, from which they come back through ServeCall or
 * ServeCallAtOnce. A text returned by TakeMessage is the reason the message was refused; none
 * means it was accepted. The encoder, the held call and the state last told share device_mutex, so
 * states are told in order, while Report runs after that lock is released. HostCore::Run frames it
 * all with the worker's start and an ordered stop.
 */
#include "desk/host_common.h"

#include <algorithm>
#include <chrono>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "abi/quabel_outputs.h"
#include "abi/quabel_sim.h"
#include "desk/channel.h"
#include "desk/controls.h"

namespace desk {
namespace {

using ControlServer = std::optional<Message> (*)(simulator::Device&,
                                                 const Message&);
struct ControlRow {
  std::string_view name;
  ControlServer serve;
};

// Every control function, straight from their list: one more row there is
// one more here.
constexpr ControlRow kControls[] = {
#define DESK_CONTROL_ROW(result, name, params) \
  {#name, &ServeControl<&simulator::Device::name, simulator::Device>},
    QUABEL_SIM_FUNCTIONS(DESK_CONTROL_ROW)
#undef DESK_CONTROL_ROW
};

// The result points into the constant table, so it stays valid for the life of the process; null
// means the name is in no row, which TakeControl turns into a refusal.
const ControlRow* FindControl(std::string_view name) {
  for (const ControlRow& row : kControls) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Measured on the steady clock, so setting the system time during a call cannot distort its
// duration.
std::chrono::microseconds Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - start);
}

// The raw arguments of a checked call, with room for its outputs in
// `storage`.
std::vector<quabel::RawArgument> RawArguments(
    const Message& request, std::vector<std::string>& storage) {
  // The raw arguments point into these strings, and a short string keeps its characters inside
  // itself, so a reallocation would leave earlier pointers dangling. Each value adds at most one
  // string, so this reserve rules that out.
  storage.reserve(request.values.size());
  std::vector<quabel::RawArgument> raw;
  raw.reserve(request.values.size());
  for (const Value& value : request.values) {
    switch (value.kind) {
      case Value::Kind::kNumber:
        raw.push_back(quabel::Raw(value.number));
        break;
      case Value::Kind::kText:
        // Points into the request itself, which must therefore outlive the raw arguments.
        raw.push_back(quabel::Raw(value.bytes.c_str()));
        break;
      case Value::Kind::kNullText:
        raw.push_back(quabel::Raw(static_cast<const char*>(nullptr)));
        break;
      case Value::Kind::kBuffer:
        storage.push_back(value.bytes);
        // Gives the function its full capacity to write into: "AB" with capacity 8 becomes those
        // two bytes and six NULs.
        storage.back().resize(value.capacity, '\0');
        raw.push_back(quabel::Raw(storage.back().data()));
        break;
      case Value::Kind::kNullBuffer:
        raw.push_back(quabel::Raw(static_cast<char*>(nullptr)));
        break;
    }
  }
  return raw;
}

// The outputs as the program reads them: a text up to its NUL, a code
// byte as it is.
std::vector<Value> Outputs(quabel::FunctionId id,
                           std::span<const quabel::RawArgument> raw) {
  const quabel::Function& function = quabel::Describe(id);
  std::vector<Value> outputs;
  // `raw` is indexed by the position of the declared argument, so it must hold one entry for each,
  // inputs included.
  for (std::size_t i = 0; i < function.arguments.size(); ++i) {
    const quabel::Argument& argument = function.arguments[i];
    if (argument.input()) continue;
    const char* buffer = raw[i].buffer;
    if (buffer == nullptr) {
      // A null buffer still takes its place, so the outputs stay in step with the function's
      // output arguments.
      outputs.push_back(Value::NullBuffer());
      continue;
    }
    outputs.push_back(
        Value::Buffer(static_cast<std::uint32_t>(argument.size),
                      std::string(quabel::ReadOutput(argument, buffer).bytes)));
  }
  return outputs;
}

// A spy's record goes to the observer and the watchers as it came; it has
// no answer, so the spy never waits for the host.
std::optional<std::string> TakeRecord(HostCore& core, const Caller& caller,
                                      const Message& message) {
  auto checked = CheckRecord(message);
  if (auto* malformed = std::get_if<Malformed>(&checked)) {
    return malformed->reason;
  }
  auto& call = std::get<ForeignCall>(checked);
  const std::chrono::microseconds duration(call.duration_us);
  std::vector<Value> outputs;
  const quabel::Function& function = quabel::Describe(call.function);
  for (std::size_t i = 0; i < function.arguments.size(); ++i) {
    // Copied here because the arguments are moved into the served call below.
    if (!function.arguments[i].input()) outputs.push_back(call.arguments[i]);
  }
  // The record comes after the call has ended, so its start is reckoned back from now: a record of
  // 250000 microseconds taken at 12:00:01.000 is shown as started at 12:00:00.750.
  ServedCall served{caller.pid,
                    caller.program,
                    message.name,
                    false,
                    std::move(call.arguments),
                    std::move(outputs),
                    call.status,
                    std::chrono::system_clock::now() - duration,
                    duration};
  served.through_spy = true;
  served.thread_id = call.thread_id;
  served.dropped = call.dropped;
  served.meaning = std::move(call.meaning);
  core.Report(served);
  return std::nullopt;
}

std::optional<std::string> TakeControl(HostCore& core, const Caller& caller,
                                       const Message& request,
                                       std::string& replies,
                                       const MessageHandlers& handlers) {
  const ControlRow* row = FindControl(request.name);
  if (row == nullptr) return "no control function " + request.name;
  const auto started_at = std::chrono::system_clock::now();
  const auto started = std::chrono::steady_clock::now();
  std::optional<Message> reply;
  {
    std::lock_guard lock(core.device_mutex);
    reply = row->serve(core.device, request);
    // Told before the lock is released, so no other change can slip between this control and its
    // state. If the request did not fit, the state is normally unchanged and TellState sends
    // nothing.
    core.TellState(core.StateNow());
  }
  if (!reply) return request.name + " with arguments that do not fit it";
  // A reset closes the port, every program's.
  if (request.name == "QuabelSim_Reset") handlers.reset_ports();
  core.Report({caller.pid, caller.program, request.name, true, request.values,
               reply->values, reply->number, started_at, Since(started)});
  replies += Encode(*reply);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TakeMessage(HostCore& core, Caller& caller,
                                       Message message, std::string& replies,
                                       const MessageHandlers& handlers) {
  if (!caller.greeted) {
    if (message.kind != MessageKind::kHello) return "no hello first";
    caller.greeted = true;
    caller.program = message.name;
    replies += Encode({MessageKind::kWelcome, CurrentProcessId(), {}, {}});
    return std::nullopt;
  }
  switch (message.kind) {
    case MessageKind::kControl:
      return TakeControl(core, caller, message, replies, handlers);
    case MessageKind::kRecord:
      return TakeRecord(core, caller, message);
    case MessageKind::kWatch: {
      // Counted once per connection however often it asks. Counting comes before the lock: a state
      // told later finds a watcher and is broadcast, and one told earlier is already in
      // told_state.
      if (!caller.watching) ++core.watchers;
      caller.watching = true;
      // A monitor that joins late sees the faults set before it came.
      std::lock_guard lock(core.device_mutex);
      replies += Encode(EncoderStateMessage(core.told_state));
      return std::nullopt;
    }
    case MessageKind::kCall: {
      auto checked = CheckCall(message);
      if (auto* malformed = std::get_if<Malformed>(&checked)) {
        return malformed->reason;
      }
      const quabel::FunctionId function = std::get<quabel::FunctionId>(checked);
      return handlers.queue_call(caller, std::move(message), function);
    }
    // A second hello ends here too, since the first is consumed above.
    default:
      return "a message out of order";
  }
}

namespace {

enum class Waiting { kWaits, kNever };

// ServeCall, or with kNever only where no fault holds the call: none then,
// and nothing done.
std::optional<CallAnswer> Serve(HostCore& core, const CallJob& job,
                                Waiting waiting) {
  CallAnswer answer{{MessageKind::kCallReply, 0, {}, {}}, false};
  // Must live until Outputs has read the buffers, because `raw` points into it.
  std::vector<std::string> storage;
  const std::vector<quabel::RawArgument> raw =
      RawArguments(job.request, storage);
  const auto started_at = std::chrono::system_clock::now();
  // Taken before the lock, so the reported duration includes the wait for the encoder as well as
  // the time a fault holds the call.
  const auto started = std::chrono::steady_clock::now();
  {
    // The faults may hold the call; the controls go on meanwhile.
    std::unique_lock lock(core.device_mutex);
    const bool faults_hold = core.device.QuabelSim_NoAnswer() != 0 ||
                             core.device.QuabelSim_Slow() > 0;
    // Leaves before anything is changed or logged, so the caller can still queue the same job for
    // the worker.
    if (faults_hold && waiting == Waiting::kNever) return std::nullopt;
    if (core.device.QuabelSim_NoAnswer() != 0) {
      core.observer.Logged("holds " + job.request.name + " of process " +
                           std::to_string(job.pid) + " (" + job.program +
                           ") until the no-answer fault is cleared");
    }
    const auto since_1970 =
        std::chrono::duration_cast<std::chrono::microseconds>(
            started_at.time_since_epoch());
    // Each second it waits, every monitor shows who waits on what.
    const auto tell_held = [&](std::chrono::seconds held) {
      // The time held is told in milliseconds: a call in its third second of waiting carries 3000.
      core.held_call = HeldCall{
          job.pid, job.program, job.function, since_1970.count(),
          static_cast<std::int32_t>(
              std::chrono::duration_cast<std::chrono::milliseconds>(held)
                  .count())};
      core.TellState(core.StateNow());
    };
    if (faults_hold) {
      const bool answers = core.device.AwaitAnswer(
          lock, started, [&core] { return core.abandoning.load(); }, tell_held);
      // Cleared on both outcomes, so no later state names a call that has stopped waiting.
      core.held_call.reset();
      if (!answers) return std::nullopt;
    }
    // The encoder has one port flag but each program its own port, so the caller's is loaded
    // before the call and read back after it, under one lock. If program A left the port open and
    // B never opened it, B's call still finds it closed.
    core.device.encoder().set_port_open(job.port_open);
    answer.reply.number = core.device.Call(job.function, raw);
    answer.port_open = core.device.encoder().port_open();
    // Held no longer, and a failure set for it used up.
    core.TellState(core.StateNow());
  }
  answer.reply.values = Outputs(job.function, raw);
  // Spares copying the request and its outputs when nobody would be told.
  if (core.CallsWatched()) {
    core.Report({job.pid, job.program, job.request.name, false,
                 job.request.values, answer.reply.values, answer.reply.number,
                 started_at, Since(started)});
  }
  return answer;
}

}  // namespace

std::optional<CallAnswer> ServeCall(HostCore& core, const CallJob& job) {
  return Serve(core, job, Waiting::kWaits);
}

std::optional<CallAnswer> ServeCallAtOnce(HostCore& core, const CallJob& job) {
  return Serve(core, job, Waiting::kNever);
}

void HostCore::Run() {
  std::thread worker([this] { Work(); });
  Loop();
  {
    // Set under the mutex the worker waits with, so it cannot test the flag, miss the notification
    // and then sleep for good.
    std::lock_guard lock(queue_mutex);
    stopping = true;
  }
  queue_changed.notify_all();
  {
    std::lock_guard lock(device_mutex);
    // Frees a worker whose call the faults hold, which the queue's notification does not reach;
    // without it the join could wait forever.
    abandoning = true;
    device.WakeWaiting();
  }
  worker.join();
  // Runs only after the join, because the worker may use the connections until then.
  Finish();
}

void HostCore::Report(const ServedCall& call) {
  observer.Served(call);
  if (watchers.load() == 0) return;
  if (std::optional<Message> served = WatchedMessage(call)) {
    Broadcast(Encode(*served));
  }
}

// Also runs in HostCore's constructor to set told_state, so `device` and `held_call` must stay
// declared before that member.
EncoderState HostCore::StateNow() {
  simulator::Encoder& encoder = device.encoder();
  EncoderState state;
  state.card_in_field = device.QuabelSim_CardInField();
  // A negative delay is told as none: -5 becomes 0.
  state.slow_ms = std::max(encoder.slow_ms(), 0);
  state.no_answer = encoder.no_answer();
  state.read_fails = encoder.read_fails();
  // Walks the function table rather than the failures, so fail_next comes in table order and equal
  // states compare equal.
  for (const quabel::Function& function : quabel::kFunctions) {
    const auto& failures = encoder.next_failures();
    if (const auto found = failures.find(function.name);
        found != failures.end()) {
      state.fail_next.emplace_back(function.id, found->second);
    }
  }
  state.held = held_call;
  return state;
}

void HostCore::TellState(const EncoderState& state) {
  // Lets callers report after every step without checking for a change themselves.
  if (state == told_state) return;
  told_state = state;
  observer.EncoderChanged(state);
  if (watchers.load() > 0) Broadcast(Encode(EncoderStateMessage(state)));
}

void HostCore::WithDevice(
    const std::function<void(simulator::Device&)>& change) {
  std::lock_guard lock(device_mutex);
  // Runs with device_mutex held, which is not recursive: `change` must not call WithDevice again,
  // and calls and controls wait until it returns.
  change(device);
  TellState(StateNow());
}

// The program's name is empty until its hello, so process 412 sending something else first gives
// "closed the connection of process 412 (): no hello first".
std::string ClosedLine(const Caller& caller, std::string_view why) {
  return "closed the connection of process " + std::to_string(caller.pid) +
         " (" + caller.program + "): " + std::string(why);
}

}  // namespace desk
