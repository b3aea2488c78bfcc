#include <windows.h>

#include <cstdlib>
#include <vector>

#include "platform/wide_text.h"
#include "spy/process.h"

namespace spy {
namespace {

// The file `module` was loaded from, at most the longest path Windows has.
std::wstring ModuleFile(HMODULE module) {
  std::vector<wchar_t> path(32768);
  const DWORD n =
      GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  if (n == 0 || n >= path.size()) return {};
  return {path.data(), n};
}

class WindowsAppendFile : public AppendFile {
 public:
  explicit WindowsAppendFile(HANDLE file) : file_(file) {}
  ~WindowsAppendFile() override { CloseHandle(file_); }
  WindowsAppendFile(const WindowsAppendFile&) = delete;
  WindowsAppendFile& operator=(const WindowsAppendFile&) = delete;

  bool Append(std::string_view bytes) override {
    // Opened for appending only: each write lands whole at the end.
    DWORD written = 0;
    return WriteFile(file_, bytes.data(), static_cast<DWORD>(bytes.size()),
                     &written, nullptr) != 0 &&
           written == bytes.size();
  }

 private:
  HANDLE file_;
};

}  // namespace

std::uint64_t ProcessId() { return GetCurrentProcessId(); }

std::uint64_t ThreadId() { return GetCurrentThreadId(); }

std::string ProgramName() {
  const std::wstring program = ModuleFile(nullptr);
  return platform::Utf8FromWide(
      program.substr(program.find_last_of(L"\\/") + 1));
}

std::string OwnFolder() {
  HMODULE own = nullptr;
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&OwnFolder), &own) == 0) {
    return {};
  }
  const std::wstring file = ModuleFile(own);
  const std::size_t separator = file.find_last_of(L"\\/");
  if (separator == std::wstring::npos) return {};
  return platform::Utf8FromWide(file.substr(0, separator + 1));
}

std::optional<std::string> Environment(const char* name) {
  const std::optional<std::wstring> wide_name = platform::WideFromUtf8(name);
  if (!wide_name) return std::nullopt;
  const wchar_t* value = _wgetenv(wide_name->c_str());
  if (value == nullptr || value[0] == L'\0') return std::nullopt;
  return platform::Utf8FromWide(value);
}

std::unique_ptr<AppendFile> OpenAppendFile(const std::string& path,
                                           std::string& error) {
  const std::optional<std::wstring> wide = platform::WideFromUtf8(path);
  if (!wide) {
    error = "the path is not valid UTF-8";
    return nullptr;
  }
  // Others may read the log while the program runs, and another process
  // may append to the same file.
  const HANDLE file = CreateFileW(wide->c_str(), FILE_APPEND_DATA,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = "system error " + std::to_string(GetLastError());
    return nullptr;
  }
  return std::make_unique<WindowsAppendFile>(file);
}

}  // namespace spy
