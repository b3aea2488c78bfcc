// What the spy needs to know about the process it was loaded into, and the
// few things it asks of the system: one implementation per system.
#ifndef SPY_PROCESS_H_
#define SPY_PROCESS_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace spy {

std::uint64_t ProcessId();
std::uint64_t ThreadId();
// The program's file name without its folder, UTF-8.
std::string ProgramName();
// The folder of the file the spy itself was loaded from, UTF-8, ending in
// its separator; empty when the system cannot say.
std::string OwnFolder();
// The environment variable `name` as UTF-8; no value when unset or empty.
std::optional<std::string> Environment(const char* name);

// A file opened for appending. Each Append is one write to the system, so
// records of several threads never interleave within a line and each is in
// the file as soon as Append returns.
class AppendFile {
 public:
  virtual ~AppendFile() = default;
  virtual bool Append(std::string_view bytes) = 0;
};

// Opens (creating, readable by the user only) `path`; null with the
// system's words in `error` when it cannot.
std::unique_ptr<AppendFile> OpenAppendFile(const std::string& path,
                                           std::string& error);

}  // namespace spy

#endif  // SPY_PROCESS_H_
