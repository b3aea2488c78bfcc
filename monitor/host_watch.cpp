#include "monitor/host_watch.h"

#include <chrono>
#include <utility>

#include "desk/watch.h"

namespace monitor {
namespace {

// How often the watch looks whether it is to stop, and for a host that
// came back; the monitor closes within it.
constexpr std::chrono::milliseconds kTurn{250};

}  // namespace

HostWatch::HostWatch(std::string name, MonitorFeed& feed,
                     std::function<void(std::optional<std::int32_t>)> on_host)
    : name_(std::move(name)), feed_(feed), on_host_(std::move(on_host)) {
  thread_ = std::thread([this] { Watch(); });
}

HostWatch::~HostWatch() {
  stopping_ = true;
  thread_.join();
}

void HostWatch::Watch() {
  bool joined = true;  // as far as the window knows at first
  while (!stopping_) {
    std::optional<desk::Watcher> watcher = desk::Watcher::Join(name_);
    if (!watcher) {
      if (joined) on_host_(std::nullopt);
      joined = false;
      std::this_thread::sleep_for(kTurn);
      continue;
    }
    joined = true;
    on_host_(watcher->host_pid());
    desk::ServedCall call;
    desk::EncoderState state;
    desk::Watcher::Outcome outcome = desk::Watcher::Outcome::kQuiet;
    while (!stopping_ && outcome != desk::Watcher::Outcome::kGone) {
      outcome = watcher->Next(kTurn, call, state);
      if (outcome == desk::Watcher::Outcome::kCall) feed_.Served(call);
      if (outcome == desk::Watcher::Outcome::kState) {
        feed_.EncoderChanged(state);
      }
    }
  }
}

}  // namespace monitor
