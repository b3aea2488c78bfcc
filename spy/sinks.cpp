#include "spy/sinks.h"

#include <utility>

namespace spy {

void Recorder::Add(std::unique_ptr<RecordSink> sink) {
  slots_.push_back(std::make_unique<Slot>(std::move(sink)));
}

bool Recorder::Wanted() {
  for (const std::unique_ptr<Slot>& slot : slots_) {
    if (slot->sink->Ready()) return true;
  }
  for (const std::unique_ptr<Slot>& slot : slots_) ++slot->dropped;
  return false;
}

void Recorder::Offer(const SpyRecord& record) {
  for (const std::unique_ptr<Slot>& slot : slots_) {
    const std::uint64_t dropped = slot->dropped.exchange(0);
    if (!slot->sink->Take(record, dropped)) slot->dropped += dropped + 1;
  }
}

bool LogFileSink::Take(const SpyRecord& record, std::uint64_t dropped) {
  return file_->Append(RecordAsJsonLine(record, dropped));
}

std::string LogPath(std::string_view pattern, std::uint64_t process_id) {
  std::string path;
  const std::string id = std::to_string(process_id);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern.substr(i, 2) == "%p") {
      path += id;
      ++i;
    } else {
      path += pattern[i];
    }
  }
  return path;
}

}  // namespace spy
