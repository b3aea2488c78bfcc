// The spy's records for the encoder monitor: each sent to the desk's host
// (the monitor) as a Record message, which has no answer. Never waited
// for: with no monitor running, a full socket or another thread sending,
// the record is dropped and counted.
#ifndef SPY_MONITOR_SINK_H_
#define SPY_MONITOR_SINK_H_

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>

#include "desk/channel.h"
#include "desk/protocol.h"
#include "spy/sinks.h"

namespace spy {

class MonitorSink : public RecordSink {
 public:
  // Sends to the host of the name `host_name`, looked for anew at each
  // try, so a monitor started after the program is found.
  explicit MonitorSink(std::string host_name)
      : host_name_(std::move(host_name)) {}
  bool Take(const SpyRecord& record, std::uint64_t dropped) override;
  // While no monitor is joined, only when a try to join is due: a program
  // without a monitor makes no records for it.
  bool Ready() const override;

 private:
  // A connection with its greeting sent, or none; tried again at most
  // once a second, so a program without a monitor pays almost nothing.
  bool Connect();

  const std::string host_name_;
  std::mutex mutex_;  // only ever tried, never waited on
  std::optional<desk::Connection> connection_;
  // Read without the lock by Ready(), written under it.
  std::atomic<bool> connected_{false};
  std::atomic<std::chrono::steady_clock::rep> next_attempt_{0};
};

// The call of `record` as a Record message carries it.
desk::ForeignCall ForeignCallOf(const SpyRecord& record, std::uint64_t dropped);

}  // namespace spy

#endif  // SPY_MONITOR_SINK_H_
