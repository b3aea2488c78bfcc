// What every desk host does the same on every system: the messages a
// connection may send and in which order, the control functions, a call
// of the nine served on the one encoder, and the calls as a monitor sees
// them. Each system's host adds only its channel and its threads.
#ifndef DESK_HOST_COMMON_H_
#define DESK_HOST_COMMON_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "desk/host.h"
#include "desk/protocol.h"
#include "desk/served_call.h"
#include "simulator/device.h"

namespace desk {

// The encoder, who watches it, and the queue of calls for the one worker
// that serves them: what each system's host state is built on.
struct HostCore {
  explicit HostCore(HostObserver& watcher)
      : observer(watcher), told_state(StateNow()) {}
  HostCore(const HostCore&) = delete;
  HostCore& operator=(const HostCore&) = delete;
  virtual ~HostCore() = default;

  // Serves: the worker on a thread of its own, Loop() on this one; once
  // Loop() returns, the worker stops (a call the faults hold is never
  // answered), then Finish() runs.
  void Run();
  void WithDevice(const std::function<void(simulator::Device&)>& change);
  // Tells the observer of `call`, and every watching monitor; from any of
  // the host's threads.
  void Report(const ServedCall& call);
  // Whether anyone is told of the calls served: the observer, or a monitor.
  bool CallsWatched() const {
    return observer.WantsCalls() || watchers.load() > 0;
  }
  // The encoder's state now, with the call its faults hold if any; the
  // caller holds device_mutex.
  EncoderState StateNow();
  // Tells the observer and every watching monitor of `state` when it differs
  // from what they were told last; the caller holds device_mutex.
  void TellState(const EncoderState& state);

  // Takes programs and their messages until the host stops.
  virtual void Loop() = 0;
  // Serves the queued calls until `stopping`, or until one is abandoned.
  virtual void Work() = 0;
  virtual void Finish() {}
  // Hands the Served message `frame` to every watching monitor; called
  // only while some watch.
  virtual void Broadcast(std::string frame) = 0;

  HostObserver& observer;
  std::string socket_path;
  std::mutex device_mutex;
  simulator::Device device;
  // The call the faults hold now, under device_mutex: it stays in every
  // state told until it is answered, whatever control comes meanwhile.
  std::optional<HeldCall> held_call;
  EncoderState told_state;  // under device_mutex
  // Set when the host stops: a call the faults hold is never answered.
  std::atomic<bool> abandoning{false};

  std::mutex queue_mutex;
  std::condition_variable queue_changed;
  bool stopping = false;  // under queue_mutex

  std::atomic<int> watchers{0};  // connections that asked to watch
};

// A program joined to a host, as its connection knows it.
struct Caller {
  std::int32_t pid = 0;  // as the system vouches for it
  std::string program;   // as its hello named it
  bool greeted = false;
  bool port_open = false;  // each program opens the port for itself
  bool watching = false;   // a monitor that gets every served call
};

// A call of the nine, checked and waiting for the encoder.
struct CallJob {
  quabel::FunctionId function{};
  Message request;
  bool port_open = false;  // the caller's port, as the call found it
  std::int32_t pid = 0;
  std::string program;
};

// What a host does with each message of a connection. The hello comes
// first, then controls, records, calls and a watch (after which the
// connection is counted among the watchers); a control or a hello is
// answered at once by appending to `replies`, a record has no answer, and
// a call goes to `queue_call` (which says what is wrong, if anything). A
// reset of the encoder closes every program's port: `reset_ports` does
// that. What is wrong with `message` otherwise, for the log.
struct MessageHandlers {
  std::function<std::optional<std::string>(Caller&, Message,
                                           quabel::FunctionId)>
      queue_call;
  std::function<void()> reset_ports;
};
std::optional<std::string> TakeMessage(HostCore& core, Caller& caller,
                                       Message message, std::string& replies,
                                       const MessageHandlers& handlers);

// Serves `job` on the encoder, waiting out the faults with the controls
// going on meanwhile, and tells the observer. The reply and the caller's
// port after the call; none when the host stops while the faults hold it.
struct CallAnswer {
  Message reply;
  bool port_open = false;
};
std::optional<CallAnswer> ServeCall(HostCore& core, const CallJob& job);
// The same where no fault holds the call, so it cannot keep the caller
// waiting; none, and nothing served, where one would.
std::optional<CallAnswer> ServeCallAtOnce(HostCore& core, const CallJob& job);

// The line a host logs when it closes a connection.
std::string ClosedLine(const Caller& caller, std::string_view why);

}  // namespace desk

#endif  // DESK_HOST_COMMON_H_
