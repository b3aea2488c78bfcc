// Where the spy's records go. A record must never hold up the program that
// made the call: a destination that cannot take one at once refuses it, the
// record is dropped, and the next record that gets through says how many
// were lost on the way.
#ifndef SPY_SINKS_H_
#define SPY_SINKS_H_

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "spy/process.h"
#include "spy/record.h"

namespace spy {

class RecordSink {
 public:
  virtual ~RecordSink() = default;
  // Takes `record` without waiting; false when it could not. `dropped`
  // records meant for this sink were lost since the last one it took.
  virtual bool Take(const SpyRecord& record, std::uint64_t dropped) = 0;
  // False when a record offered now would only be refused, so the caller
  // need not make one: asked before every call, so it must be cheap.
  virtual bool Ready() const { return true; }
};

// Hands each record to every sink, counting each sink's losses. The sinks
// are fixed before the first record, so offering needs no lock.
class Recorder {
 public:
  void Add(std::unique_ptr<RecordSink> sink);
  bool empty() const { return slots_.empty(); }
  // Whether any sink would take a record now; when none would, the call
  // counts as dropped for each of them and no record need be made.
  bool Wanted();
  void Offer(const SpyRecord& record);

 private:
  struct Slot {
    explicit Slot(std::unique_ptr<RecordSink> taker) : sink(std::move(taker)) {}
    std::unique_ptr<RecordSink> sink;
    std::atomic<std::uint64_t> dropped{0};
  };
  std::vector<std::unique_ptr<Slot>> slots_;
};

// The records as JSON Lines, one append per record.
class LogFileSink : public RecordSink {
 public:
  explicit LogFileSink(std::unique_ptr<AppendFile> file)
      : file_(std::move(file)) {}
  bool Take(const SpyRecord& record, std::uint64_t dropped) override;

 private:
  std::unique_ptr<AppendFile> file_;
};

// The log file's name from its pattern: each "%p" becomes `process_id`, so
// every process of a program writes a file of its own.
std::string LogPath(std::string_view pattern, std::uint64_t process_id);

}  // namespace spy

#endif  // SPY_SINKS_H_
