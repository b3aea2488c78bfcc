// The renamed-library set-up on Windows: lockcard_demo.exe with the spy as
// Quabel.DLL beside it and the simulated encoder renamed Quabel.real.DLL.
// The window works as it does without the spy, the log holds its calls,
// and a running monitor's host hears them.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "desk/host.h"
#include "tests/fixtures/build_paths.h"
#include "tests/win32/outside_driver.h"

namespace {

using win32_test::ChildWithText;
using win32_test::RunningProgram;
using win32_test::TextOf;

// A folder of the test's own for the program and its libraries, gone when
// the test ends.
class ProgramFolder {
 public:
  ProgramFolder()
      : path_(std::filesystem::temp_directory_path() /
              ("spy-window-" + std::to_string(GetCurrentProcessId()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
    const auto copy = [&](const char* from, const char* to) {
      std::filesystem::copy_file(from, path_ / to);
    };
    copy(build_paths::kLockcardDemo, "lockcard_demo.exe");
    copy(build_paths::kSpyLibrary, "Quabel.DLL");
    copy(build_paths::kSimulatedEncoder, "Quabel.real.DLL");
  }
  ~ProgramFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

std::vector<std::string> LinesOf(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Opens the port in the demo window and closes it, as a user does: the
// window works as without the spy. The program's id.
DWORD OpenThePortAndExit(const ProgramFolder& folder) {
  RunningProgram program({}, (folder.path() / "lockcard_demo.exe").wstring());
  EXPECT_TRUE(program.started());
  HWND main = program.FindTopLevel("TForm1", "演示程序 DEMO");
  EXPECT_NE(main, nullptr) << "no window captioned 演示程序 DEMO";
  if (main == nullptr) return program.id();
  program.WaitUntilIdle();
  HWND open_port = ChildWithText(main, "第一步：打开端口[initializeUSB]");
  EXPECT_NE(open_port, nullptr);
  PostMessageW(open_port, BM_CLICK, 0, 0);
  HWND box = program.FindTopLevel("#32770", "提示");
  EXPECT_NE(box, nullptr) << "no message box captioned 提示";
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), "打开USB成功");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  HWND exit_button = ChildWithText(main, "退出");
  EXPECT_NE(exit_button, nullptr);
  PostMessageW(exit_button, BM_CLICK, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0);
  return program.id();
}

TEST(SpyWindowTest, TheWindowWorksBehindTheSpyAndItsCallsAreLogged) {
  ProgramFolder folder;
  // Inherited by the program: the target is the renamed library beside
  // the spy, found without being named.
  SetEnvironmentVariableW(L"QUABEL_SPY_TARGET", nullptr);
  SetEnvironmentVariableW(L"QUABEL_SPY_LOG",
                          (folder.path() / "spy-%p.jsonl").wstring().c_str());
  const DWORD id = OpenThePortAndExit(folder);
  SetEnvironmentVariableW(L"QUABEL_SPY_LOG", nullptr);

  const std::vector<std::string> lines =
      LinesOf(folder.path() / ("spy-" + std::to_string(id) + ".jsonl"));
  ASSERT_FALSE(lines.empty()) << "no log of the program's calls";
  const std::string& last = lines.back();
  for (const char* member :
       {R"("program":"lockcard_demo.exe")", R"("forwarded":true)",
        R"("function":"initializeUSB","args":{"port":1},"called":true,)"
        R"("status":0,"meaning":"Success")",
        R"(Quabel.real.DLL")"}) {
    EXPECT_NE(last.find(member), std::string::npos) << member << "\n" << last;
  }
}

// What a monitor hears: every call the host serves, and the spy's records.
class HeardCalls : public desk::HostObserver {
 public:
  void Served(const desk::ServedCall& call) override {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  void Logged(std::string_view /*line*/) override {}
  std::vector<desk::ServedCall> calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::vector<desk::ServedCall> calls_;
};

// With a monitor's host running, the spy in front of the maker's library
// hands it each call the window makes, marked as going through the spy.
TEST(SpyWindowTest, TheWindowsCallsReachTheMonitorsHostThroughTheSpy) {
  ProgramFolder folder;
  const std::string name =
      "spy-window-" + std::to_string(GetCurrentProcessId());
  HeardCalls heard;
  auto started = desk::Host::Start(name, heard);
  ASSERT_TRUE(std::holds_alternative<std::unique_ptr<desk::Host>>(started))
      << std::get<std::string>(started);
  desk::Host& host = *std::get<std::unique_ptr<desk::Host>>(started);
  std::thread serving([&host] { host.Run(); });
  SetEnvironmentVariableW(L"QUABEL_SPY_TARGET", nullptr);
  SetEnvironmentVariableA("QUABEL_ENCODER", name.c_str());
  const DWORD id = OpenThePortAndExit(folder);
  SetEnvironmentVariableW(L"QUABEL_ENCODER", nullptr);
  host.Stop();
  serving.join();

  bool through_spy = false;
  for (const desk::ServedCall& call : heard.calls()) {
    through_spy |= call.through_spy && call.function == "initializeUSB" &&
                   call.status == 0 &&
                   call.pid == static_cast<std::int32_t>(id) &&
                   call.program == "lockcard_demo";
  }
  EXPECT_TRUE(through_spy) << "the host heard no initializeUSB through the spy";
}

}  // namespace
