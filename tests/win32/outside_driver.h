// Drives a running Win32 program from outside, as an automation tool
// would: start it, find its windows by class and caption, read their text
// through messages. Shared by the tests that start lockcard_demo.exe.
#ifndef TESTS_WIN32_OUTSIDE_DRIVER_H_
#define TESTS_WIN32_OUTSIDE_DRIVER_H_

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wide_text.h"
#include "tests/win32/class_name.h"

namespace win32_test {

using namespace std::chrono_literals;

inline constexpr auto kPatience = 30s;

// `name` in the folder of the running test program.
std::wstring BesideThisProgram(const wchar_t* name);
// Text of a window of another process.
std::string TextOf(HWND window);
std::vector<HWND> TopLevelWindowsOf(DWORD process_id);
std::vector<HWND> ChildrenOf(HWND window);
// Polls until `find` gives a window or patience runs out.
HWND WaitFor(const std::function<HWND()>& find);
HWND ChildWithText(HWND window, std::string_view text);

class RunningProgram {
 public:
  // `arguments` as they follow the program's name on its command line.
  // `program` defaults to lockcard_demo.exe beside the test.
  explicit RunningProgram(std::string_view arguments = {},
                          std::wstring program = {}) {
    if (program.empty()) program = BesideThisProgram(L"lockcard_demo.exe");
    std::wstring command = L"\"" + program + L"\"";
    if (!arguments.empty()) {
      command += L" " + platform::WideFromUtf8(arguments).value_or(L"");
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE,
                              0, nullptr, nullptr, &startup, &process_) != 0;
  }
  ~RunningProgram() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
      TerminateProcess(process_.hProcess, 99);
    }
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  bool started() const { return started_; }
  DWORD id() const { return process_.dwProcessId; }

  HWND FindTopLevel(std::string_view window_class, std::string_view caption) {
    return WaitFor([&]() -> HWND {
      for (HWND window : TopLevelWindowsOf(id())) {
        if (ClassOf(window) == window_class && TextOf(window) == caption) {
          return window;
        }
      }
      return nullptr;
    });
  }

  void WaitUntilIdle() {
    WaitForInputIdle(
        process_.hProcess,
        static_cast<DWORD>(std::chrono::milliseconds(kPatience).count()));
  }

  // The exit status, or -1 when it has not ended within `patience`.
  long WaitForExit(std::chrono::milliseconds patience = kPatience) {
    if (WaitForSingleObject(process_.hProcess,
                            static_cast<DWORD>(patience.count())) !=
        WAIT_OBJECT_0) {
      return -1;
    }
    DWORD status = 0;
    GetExitCodeProcess(process_.hProcess, &status);
    return static_cast<long>(status);
  }

 private:
  bool started_ = false;
  PROCESS_INFORMATION process_{};
};

}  // namespace win32_test

#endif  // TESTS_WIN32_OUTSIDE_DRIVER_H_
