// The desk's host: one simulated encoder served to every program of the
// user that joins it, one call at a time in the order the calls arrive.
// A program that sends what is not a message loses its own connection
// only; one that stops mid-message holds up no one.
#ifndef DESK_HOST_H_
#define DESK_HOST_H_

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "desk/protocol.h"
#include "desk/served_call.h"
#include "simulator/device.h"

namespace desk {

// What a monitor builds on. Called on the host's own threads, one call at
// a time; it must return quickly, as every program waits meanwhile.
class HostObserver {
 public:
  virtual ~HostObserver() = default;
  virtual void Served(const ServedCall& call) = 0;
  // The encoder's faults or card changed, or a held call waits a second
  // longer; under the encoder's lock, so the states come in order.
  virtual void EncoderChanged(const EncoderState& /*state*/) {}
  // A line for the log: a connection refused or closed, and why.
  virtual void Logged(std::string_view line) = 0;
};

class Host {
 public:
  // Claims the host name `name` and listens; why not otherwise, naming the
  // process that serves the name already.
  static std::variant<std::unique_ptr<Host>, std::string> Start(
      std::string_view name, HostObserver& observer);

  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;
  ~Host();

  const std::string& socket_path() const;
  // Serves until Stop().
  void Run();
  // Ends Run() soon; safe from any thread and from a signal handler.
  void Stop();
  // Runs `change` on the encoder between two calls: for a monitor in the
  // same process.
  void WithDevice(const std::function<void(simulator::Device&)>& change);

  struct State;

 private:
  explicit Host(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace desk

#endif  // DESK_HOST_H_
