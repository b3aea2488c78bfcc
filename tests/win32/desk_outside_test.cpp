// The real programs on a desk host, driven from outside as an automation
// tool would: quabel.exe serve hosts a named encoder of the test's own,
// quabel.exe sets its faults as another program, and lockcard_demo.exe or
// quabel-monitor.exe is found by its window and read through messages.
// Every program the test starts is ended by its own process when the test
// ends.
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/wide_text.h"
#include "tests/win32/outside_driver.h"

namespace {

using namespace std::chrono_literals;
using win32_test::BesideThisProgram;
using win32_test::ChildrenOf;
using win32_test::ChildWithText;
using win32_test::RunningProgram;
using win32_test::TextOf;
using win32_test::TopLevelWindowsOf;
using win32_test::WaitFor;

// Where 32-bit Windows code runs under emulation, starting a program takes
// seconds; this only ends a wait that would never end.
constexpr auto kLongPatience = 180s;

bool Within(std::chrono::steady_clock::duration patience,
            const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// quabel.exe with `arguments`, run to its end: its exit status, or -1.
long Quabel(std::string_view arguments) {
  RunningProgram quabel(arguments, BesideThisProgram(L"quabel.exe"));
  return quabel.started() ? quabel.WaitForExit() : -1;
}

// A host name of this test's own, which every program the test starts
// joins.
class DeskName {
 public:
  DeskName() {
    const ::testing::TestInfo* test =
        ::testing::UnitTest::GetInstance()->current_test_info();
    name_ = std::string("outside-") + test->name() + "-" +
            std::to_string(GetCurrentProcessId());
    SetEnvironmentVariableW(
        L"QUABEL_ENCODER", platform::WideFromUtf8(name_).value_or(L"").c_str());
  }
  ~DeskName() { SetEnvironmentVariableW(L"QUABEL_ENCODER", nullptr); }
  DeskName(const DeskName&) = delete;
  DeskName& operator=(const DeskName&) = delete;

  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Whether a host serves the name: a program's control call is answered
// through it.
bool Served() {
  return Within(kLongPatience, [] { return Quabel("sim cards") == 0; });
}

// quabel.exe serve hosting the test's name until the test ends.
class DeskHost {
 public:
  DeskHost() : serve_("serve", BesideThisProgram(L"quabel.exe")) {
    ready_ = serve_.started() && Served();
  }

  const std::string& name() const { return name_.name(); }
  bool ready() const { return ready_; }
  DWORD pid() const { return serve_.id(); }

 private:
  DeskName name_;
  RunningProgram serve_;
  bool ready_ = false;
};

// The seconds in the main window's note that `function` has not answered;
// none while there is no such note.
std::optional<int> NotedSeconds(HWND main, std::string_view function) {
  const std::string start = std::string(function) + " 未应答，已等 ";
  for (HWND child : ChildrenOf(main)) {
    const std::string text = TextOf(child);
    if (text.starts_with(start)) {
      return std::atoi(text.c_str() + start.size());
    }
  }
  return std::nullopt;
}

// The message box of `program` captioned "提示", if one is open.
HWND ReportBox(const RunningProgram& program) {
  for (HWND window : TopLevelWindowsOf(program.id())) {
    if (win32_test::ClassOf(window) == "#32770" && TextOf(window) == "提示") {
      return window;
    }
  }
  return nullptr;
}

std::string BoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

void Close(HWND box) {
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  WaitFor([box]() -> HWND { return IsWindow(box) ? nullptr : box; });
}

// The port's call held by the host for longer than any answer limit a
// client ever had, then let go: the window says all along which call has
// not answered, shows no box meanwhile, then shows the status the encoder
// gave, once, and goes on as ever.
TEST(DeskOutsideTest, HungCallIsAnsweredOnceWithTheEncodersStatus) {
  DeskHost host;
  ASSERT_TRUE(host.ready()) << "quabel.exe serve did not come up";
  ASSERT_EQ(Quabel("sim hang on"), 0);
  RunningProgram program;
  ASSERT_TRUE(program.started());
  HWND main = program.FindTopLevel("TForm1", "演示程序 DEMO");
  ASSERT_NE(main, nullptr) << "no main window";
  program.WaitUntilIdle();
  HWND open_port = ChildWithText(main, "第一步：打开端口[initializeUSB]");
  ASSERT_NE(open_port, nullptr);
  PostMessageW(open_port, BM_CLICK, 0, 0);

  bool boxed = false;
  const bool held = Within(kLongPatience, [&] {
    boxed = boxed || ReportBox(program) != nullptr;
    return NotedSeconds(main, "initializeUSB").value_or(0) >= 20 ||
           program.WaitForExit(0ms) != -1;
  });
  ASSERT_EQ(program.WaitForExit(0ms), -1) << "the program ended in the call";
  ASSERT_TRUE(held) << "the note never reached 20 s";
  EXPECT_FALSE(boxed) << "a box while the call was held";

  ASSERT_EQ(Quabel("sim hang off"), 0);
  HWND box = WaitFor([&] { return ReportBox(program); });
  ASSERT_NE(box, nullptr) << "no box once the call answered";
  EXPECT_EQ(BoxText(box), "打开USB成功");
  Close(box);
  EXPECT_FALSE(NotedSeconds(main, "initializeUSB").has_value());

  // The next box is the next click's: the held call was told once.
  HWND version = ChildWithText(main, "读DLL的版本号[GetDLLVersion]");
  ASSERT_NE(version, nullptr);
  PostMessageW(version, BM_CLICK, 0, 0);
  box = WaitFor([&] { return ReportBox(program); });
  ASSERT_NE(box, nullptr) << "no version box";
  EXPECT_TRUE(BoxText(box).starts_with("DLL版本号：")) << BoxText(box);
  Close(box);

  HWND exit_button = ChildWithText(main, "退出");
  ASSERT_NE(exit_button, nullptr);
  PostMessageW(exit_button, BM_CLICK, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0);
}

// quabel-monitor.exe on the test's name, and its window once shown.
class Monitor {
 public:
  explicit Monitor(const std::string& host_name)
      : program_("", BesideThisProgram(L"quabel-monitor.exe")) {
    if (!program_.started()) return;
    window_ =
        program_.FindTopLevel("LockcardEncoderMonitor",
                              "发卡器监视器[Encoder monitor] — " + host_name);
  }

  RunningProgram& program() { return program_; }
  HWND window() const { return window_; }

  // What the window's controls say, one per line: what a failure shows.
  std::string Texts() const {
    std::string texts;
    for (HWND child : ChildrenOf(window_)) texts += TextOf(child) + "\n";
    return texts;
  }

  // The first of the window's controls whose text holds `words`.
  HWND ControlSaying(std::string_view words) const {
    return WaitFor([&]() -> HWND {
      for (HWND child : ChildrenOf(window_)) {
        if (TextOf(child).find(words) != std::string::npos) return child;
      }
      return nullptr;
    });
  }

  // The table's rows, as many as it says it has.
  LRESULT Rows() const {
    HWND calls = nullptr;
    for (HWND child : ChildrenOf(window_)) {
      if (win32_test::ClassOf(child) == "SysListView32") calls = child;
    }
    DWORD_PTR rows = 0;
    if (calls == nullptr ||
        SendMessageTimeoutW(calls, LVM_GETITEMCOUNT, 0, 0, SMTO_ABORTIFHUNG,
                            20000, &rows) == 0) {
      return -1;
    }
    return static_cast<LRESULT>(rows);
  }

  // Closed as the operator closes it: the status it ends with.
  long Close() {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return program_.WaitForExit();
  }

 private:
  RunningProgram program_;
  HWND window_ = nullptr;
};

// quabel-monitor.exe hosting the test's name itself.
struct HostingMonitor {
  DeskName name;
  Monitor monitor{name.name()};

  bool ready() const { return monitor.window() != nullptr && Served(); }
};

// Another program's call shows as the table's one row and in the summary's
// line for its function; then the monitor, closed, ends cleanly.
void ShowsAnotherProgramsCallAndCloses(Monitor& monitor) {
  ASSERT_EQ(Quabel("open"), 0);
  EXPECT_TRUE(Within(kLongPatience, [&] { return monitor.Rows() == 1; }))
      << monitor.Rows() << " rows";
  EXPECT_NE(monitor.ControlSaying("\r\ninitializeUSB "), nullptr)
      << "the summary lacks the call:\n"
      << monitor.Texts();
  EXPECT_EQ(monitor.Close(), 0);
}

// Beside quabel.exe serve, the monitor watches that host: it names the
// host's process, shows another program's call as a row, and closes.
TEST(DeskOutsideTest, MonitorBesideServeWatchesItsCalls) {
  DeskHost host;
  ASSERT_TRUE(host.ready()) << "quabel.exe serve did not come up";
  Monitor monitor(host.name());
  ASSERT_NE(monitor.window(), nullptr) << "no monitor window";
  EXPECT_NE(
      monitor.ControlSaying("旁观进程的承载[watching the host of process] " +
                            std::to_string(host.pid())),
      nullptr)
      << "no watching line";
  ShowsAnotherProgramsCallAndCloses(monitor);
}

// Alone, the monitor hosts the name itself: another program's calls go
// through it and show as rows, and it closes.
TEST(DeskOutsideTest, MonitorAloneHostsAndShowsCalls) {
  HostingMonitor hosting;
  ASSERT_TRUE(hosting.ready()) << "no monitor window, or it serves no host";
  ShowsAnotherProgramsCallAndCloses(hosting.monitor);
}

// Another program sets faults on the monitor's host: the window's fault
// boxes show each before any call is made, and a call that hang holds shows
// as a waiting line with that program's process until hang is cleared.
TEST(DeskOutsideTest, FaultsSetElsewhereShowInTheMonitor) {
  HostingMonitor hosting;
  ASSERT_TRUE(hosting.ready()) << "no monitor window, or it serves no host";
  Monitor& monitor = hosting.monitor;
  HWND no_answer = monitor.ControlSaying("不应答[&No answer");
  ASSERT_NE(no_answer, nullptr) << "no box for hang";
  const auto checked = [no_answer] {
    DWORD_PTR state = 0;
    SendMessageTimeoutW(no_answer, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 20000,
                        &state);
    return state == BST_CHECKED;
  };

  struct Step {
    const char* arguments;
    const char* faults_now;
  };
  const Step steps[] = {
      {"sim hang on", "不应答[no answer]"},
      {"sim slow 250", "慢速[slow] 250 ms；不应答[no answer]"},
      {"sim read-fails on",
       "慢速[slow] 250 ms；不应答[no answer]；读卡失败[read fails]"},
  };
  for (const Step& step : steps) {
    ASSERT_EQ(Quabel(step.arguments), 0) << step.arguments;
    EXPECT_TRUE(Within(kLongPatience,
                       [&] {
                         return ChildWithText(monitor.window(),
                                              step.faults_now) != nullptr;
                       }))
        << step.arguments << " not shown in:\n"
        << monitor.Texts();
    EXPECT_TRUE(checked()) << step.arguments;
  }
  EXPECT_NE(ChildWithText(monitor.window(), "250"), nullptr) << "the slow box";
  EXPECT_EQ(monitor.Rows(), 0) << "a call was made";

  RunningProgram held("open", BesideThisProgram(L"quabel.exe"));
  ASSERT_TRUE(held.started());
  const std::string waiting_for =
      "  pid " + std::to_string(held.id()) + "  quabel";
  HWND waiting = WaitFor([&]() -> HWND {
    for (HWND child : ChildrenOf(monitor.window())) {
      const std::string text = TextOf(child);
      if (text.starts_with("initializeUSB 未应答") &&
          text.ends_with(waiting_for)) {
        return child;
      }
    }
    return nullptr;
  });
  EXPECT_NE(waiting, nullptr) << "no waiting line for the held call in:\n"
                              << monitor.Texts();
  EXPECT_EQ(monitor.Rows(), 0) << "the held call shown as answered";
  EXPECT_EQ(held.WaitForExit(0ms), -1) << "the held call answered";

  ASSERT_EQ(Quabel("sim hang off"), 0);
  EXPECT_EQ(held.WaitForExit(kLongPatience), 0);
  EXPECT_TRUE(Within(kLongPatience, [&] { return monitor.Rows() == 1; }))
      << monitor.Rows() << " rows";
  if (waiting != nullptr) {
    EXPECT_EQ(TextOf(waiting), "") << "the waiting line stays";
  }
  EXPECT_EQ(monitor.Close(), 0);
}

}  // namespace
