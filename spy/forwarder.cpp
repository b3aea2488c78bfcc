#include "spy/forwarder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "abi/quabel_spy.h"
#include "desk/channel.h"
#include "panel/call_trace.h"
#include "platform/local_clock.h"
#include "spy/monitor_sink.h"
#include "spy/process.h"

namespace spy {
namespace {

void Complain(const std::string& text) {
  std::fprintf(stderr, "quabel spy: %s\n", text.c_str());
  std::fflush(stderr);
}

bool SharesAFunction(const cardlib::CardLibraryTable& target,
                     const cardlib::CardLibraryTable& own) {
  return std::ranges::any_of(quabel::kFunctions,
                             [&](const quabel::Function& function) {
                               return cardlib::Slot(target, function.id) ==
                                      cardlib::Slot(own, function.id);
                             });
}

}  // namespace

std::string DefaultTargetName() {
  std::string name = cardlib::DefaultLibraryName();
  return name.insert(name.rfind('.'), ".real");
}

Settings SettingsFromEnvironment() {
  Settings settings;
  if (std::optional<std::string> target = Environment(kTargetVariable)) {
    settings.target = std::move(*target);
  } else if (const std::string folder = OwnFolder(); !folder.empty()) {
    settings.target = folder + DefaultTargetName();
  }
  settings.log_pattern = Environment(kLogVariable);
  const desk::EncoderChoice choice =
      desk::ChooseEncoder(std::getenv("QUABEL_ENCODER"));
  if (choice.mode != desk::EncoderChoice::Mode::kPrivate) {
    settings.monitor_host = choice.host_name;
  }
  return settings;
}

Forwarder::Forwarder(const cardlib::CardLibraryTable& own,
                     const Settings& settings)
    : program_(ProgramName()) {
  if (settings.log_pattern) {
    const std::string path = LogPath(*settings.log_pattern, ProcessId());
    std::string error;
    if (std::unique_ptr<AppendFile> file = OpenAppendFile(path, error)) {
      recorder_.Add(std::make_unique<LogFileSink>(std::move(file)));
    } else {
      Complain("cannot write the log " + path + ": " + error);
    }
  }
  if (settings.monitor_host) {
    recorder_.Add(std::make_unique<MonitorSink>(*settings.monitor_host));
  }
  if (settings.target.empty()) {
    Refuse("the spy's own folder is unknown; name the library with " +
           std::string(kTargetVariable));
    return;
  }
  cardlib::LoadResult loaded = cardlib::LoadCardLibrary(settings.target);
  if (loaded.error) {
    Refuse(loaded.error->Message());
    return;
  }
  if (SharesAFunction(loaded.library->table(), own)) {
    Refuse("the target " + loaded.library->path() +
           " is the spy itself; name the maker's library with " +
           std::string(kTargetVariable));
    return;
  }
  target_ = std::move(loaded.library);
  const cardlib::LoadedLibrary& target = *target_;
  if (const std::optional<cardlib::SimulatorControls> simulator =
          cardlib::SimulatorControls::Find(
              [&](const char* name) { return target.FindSymbol(name); })) {
    meanings_ = simulator->Meanings();
  }
}

void Forwarder::Refuse(std::string reason) {
  failure_ = std::move(reason);
  Complain(failure_ + "\nevery call returns " +
           std::to_string(QUABEL_SPY_NO_TARGET));
}

int Forwarder::CallTarget(quabel::FunctionId function,
                          std::span<const quabel::RawArgument> raw) const {
  // A target that lacks a function it may lack has nothing to forward it to.
  if (!target_ || cardlib::Slot(target_->table(), function) == nullptr) {
    return QUABEL_SPY_NO_TARGET;
  }
  return cardlib::CallTable(target_->table(), function, raw);
}

int Forwarder::Forward(quabel::FunctionId function,
                       std::span<const quabel::RawArgument> raw) noexcept {
  if (recorder_.empty() || !recorder_.Wanted()) {
    return CallTarget(function, raw);
  }
  // Recording can fail (no memory); the call goes through all the same.
  std::optional<SpyRecord> record;
  try {
    record.emplace();
    record->call = RecordInputs(function, raw);
    record->start = platform::LocalNow();
  } catch (...) {
    record.reset();
  }
  const auto started = std::chrono::steady_clock::now();
  const int status = CallTarget(function, raw);
  const std::chrono::duration<double, std::milli> took =
      std::chrono::steady_clock::now() - started;
  if (record) {
    try {
      record->ms = took.count();
      Finish(*record, function, raw, status);
    } catch (...) {
      // A record lost is better than a host stopped.
    }
  }
  return status;
}

void Forwarder::Finish(SpyRecord& record, quabel::FunctionId function,
                       std::span<const quabel::RawArgument> raw, int status) {
  RecordOutputs(record.call, function, raw, status);
  record.sequence = ++sequence_;
  record.process_id = ProcessId();
  record.thread_id = ThreadId();
  record.program = program_;
  record.forwarded = target_ != nullptr;
  if (target_) {
    record.library = target_->path();
    if (meanings_) record.meaning = meanings_(record.call.function, status);
  } else {
    if (!failure_recorded_.exchange(true)) record.spy_error = failure_;
  }
  if (!record.meaning) {
    record.meaning = panel::StatusMeaning(record.call.function, status);
  }
  const std::optional<std::string>& meaning = record.meaning;
  record.trace = panel::FormatCallRecord(
      record.call, record.start,
      [&](std::string_view, std::int32_t) { return meaning; });
  recorder_.Offer(record);
}

}  // namespace spy
