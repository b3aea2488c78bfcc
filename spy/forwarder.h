// The heart of the spy: each call goes to the target library exactly as it
// came, and comes back exactly as the target left it, while a record of it
// goes to the sinks.
#ifndef SPY_FORWARDER_H_
#define SPY_FORWARDER_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "abi/quabel_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "spy/sinks.h"

namespace spy {

inline constexpr char kTargetVariable[] = "QUABEL_SPY_TARGET";
inline constexpr char kLogVariable[] = "QUABEL_SPY_LOG";

// "Quabel.real.DLL" on Windows, "libQuabel.real.so" elsewhere: the maker's
// library renamed, beside the spy that took its name.
std::string DefaultTargetName();

struct Settings {
  std::string target;  // the target's full path; empty: none could be named
  std::optional<std::string> log_pattern;  // "%p" stands for the process id
  // The host whose encoder monitor takes the records; none with
  // QUABEL_ENCODER=private.
  std::optional<std::string> monitor_host;
};

// QUABEL_SPY_TARGET, else the default name in the spy's own folder; and
// QUABEL_SPY_LOG.
Settings SettingsFromEnvironment();

class Forwarder {
 public:
  // Loads the target and binds all nine functions, and opens the log. A
  // target that cannot be loaded, lacks a function, or is the spy itself
  // (one of its functions is one of `own`) is not used; the reason goes to
  // standard error here and into the first record.
  Forwarder(const cardlib::CardLibraryTable& own, const Settings& settings);

  // More destinations for the records (the desk's monitor), added before
  // the first call.
  void AddSink(std::unique_ptr<RecordSink> sink) {
    recorder_.Add(std::move(sink));
  }

  // Calls the target's `function` with `raw` and returns its status, or
  // QUABEL_SPY_NO_TARGET without a target. Nothing here waits on another
  // thread.
  int Forward(quabel::FunctionId function,
              std::span<const quabel::RawArgument> raw) noexcept;

  // Why nothing is forwarded; empty when the target is in use.
  const std::string& failure() const { return failure_; }

 private:
  int CallTarget(quabel::FunctionId function,
                 std::span<const quabel::RawArgument> raw) const;
  void Refuse(std::string reason);
  // Completes `record` with what the call left and hands it on.
  void Finish(SpyRecord& record, quabel::FunctionId function,
              std::span<const quabel::RawArgument> raw, int status);

  std::unique_ptr<cardlib::LoadedLibrary> target_;
  cardlib::MeaningSource meanings_;
  std::string failure_;
  std::atomic<bool> failure_recorded_{false};
  std::string program_;
  Recorder recorder_;
  std::atomic<std::uint64_t> sequence_{0};
};

}  // namespace spy

#endif  // SPY_FORWARDER_H_
