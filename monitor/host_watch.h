// A second monitor for a host name already served: it watches that host's
// calls instead of hosting, and joins the host again when one comes back.
#ifndef MONITOR_HOST_WATCH_H_
#define MONITOR_HOST_WATCH_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "monitor/monitor_feed.h"

namespace monitor {

class HostWatch {
 public:
  // Hands every call the host `name` serves to `feed`, on a thread of its
  // own. `on_host` hears of the host's process id each time the watch
  // joins a host, and of none when the host is gone; on that thread.
  HostWatch(std::string name, MonitorFeed& feed,
            std::function<void(std::optional<std::int32_t>)> on_host);
  HostWatch(const HostWatch&) = delete;
  HostWatch& operator=(const HostWatch&) = delete;
  // Stops watching within a fraction of a second.
  ~HostWatch();

 private:
  void Watch();

  const std::string name_;
  MonitorFeed& feed_;
  const std::function<void(std::optional<std::int32_t>)> on_host_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace monitor

#endif  // MONITOR_HOST_WATCH_H_
