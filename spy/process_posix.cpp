#include <dlfcn.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "spy/process.h"

namespace spy {
namespace {

class PosixAppendFile : public AppendFile {
 public:
  explicit PosixAppendFile(int descriptor) : descriptor_(descriptor) {}
  ~PosixAppendFile() override { close(descriptor_); }
  PosixAppendFile(const PosixAppendFile&) = delete;
  PosixAppendFile& operator=(const PosixAppendFile&) = delete;

  bool Append(std::string_view bytes) override {
    // O_APPEND puts each write whole at the end; a short write (a full
    // disk) is a lost record, not a reason to wait.
    ssize_t written;
    do {
      written = write(descriptor_, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    return std::cmp_equal(written, bytes.size());
  }

 private:
  int descriptor_;
};

}  // namespace

std::uint64_t ProcessId() { return static_cast<std::uint64_t>(getpid()); }

std::uint64_t ThreadId() {
  return static_cast<std::uint64_t>(syscall(SYS_gettid));
}

std::string ProgramName() {
  std::error_code error;
  const std::filesystem::path program =
      std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.filename().string();
}

std::string OwnFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  const std::string file = info.dli_fname;
  const std::size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

std::optional<std::string> Environment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') return std::nullopt;
  return value;
}

std::unique_ptr<AppendFile> OpenAppendFile(const std::string& path,
                                           std::string& error) {
  const int descriptor =
      open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  return std::make_unique<PosixAppendFile>(descriptor);
}

}  // namespace spy
