// The real program driven from outside, as a Windows automation tool would:
// start lockcard_demo.exe beside the simulated Quabel.DLL, find its window
// by caption, read its controls through messages, press buttons and read
// the message box, then leave through the exit button. Also started with
// --library, and where it refuses to start.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/wide_text.h"
#include "tests/fixtures/build_paths.h"
#include "tests/win32/class_name.h"
#include "tests/win32/outside_driver.h"
#include "tests/win32/screen_capture.h"

namespace {

using win32_test::BesideThisProgram;
using win32_test::ChildrenOf;
using win32_test::ChildWithText;
using win32_test::ClassOf;
using win32_test::RunningProgram;
using win32_test::TextOf;
using win32_test::TopLevelWindowsOf;
using win32_test::WaitFor;

// Keeps a picture of the screen area of `windows` as a BMP in the build's
// build's artifacts folder, for a person to look at; not checked.
void ShootScreen(std::initializer_list<HWND> windows, const wchar_t* name) {
  RECT area{};
  for (HWND window : windows) {
    RECT rect{};
    GetWindowRect(window, &rect);
    UnionRect(&area, &area, &rect);
  }
  if (area.right <= area.left || area.bottom <= area.top) return;
  tests::KeepScreenshot(
      area, std::filesystem::path(BesideThisProgram(L"..\\artifacts")) / name);
}

TEST(OutsideTest, OpenThePortReadTheBoxAndLeave) {
  RunningProgram program;
  ASSERT_TRUE(program.started());

  HWND main = program.FindTopLevel("TForm1", "演示程序 DEMO");
  ASSERT_NE(main, nullptr) << "no window captioned 演示程序 DEMO";
  // Shown is not yet ready: wait until the program waits for input (slow
  // where 32-bit Windows code runs under emulation).
  program.WaitUntilIdle();

  const std::vector<HWND> controls = ChildrenOf(main);
  // The 35 controls, and no more besides the pickers' own parts.
  std::size_t ours = 0;
  for (HWND control : controls) {
    if (GetDlgCtrlID(control) >= 1000) ++ours;
  }
  EXPECT_EQ(ours, 35u);
  ASSERT_NE(ChildWithText(main, "01020A"), nullptr) << "edt_LockNo";
  EXPECT_NE(ChildWithText(main, "门锁接口函数例程DEMO（新系统0925版）"),
            nullptr);

  HWND open_port = ChildWithText(main, "第一步：打开端口[initializeUSB]");
  ASSERT_NE(open_port, nullptr);
  // Posted: the click shows a modal box, which would hold a sent message.
  PostMessageW(open_port, BM_CLICK, 0, 0);

  HWND box = program.FindTopLevel("#32770", "提示");
  ASSERT_NE(box, nullptr) << "no message box captioned 提示";
  HWND message = GetDlgItem(box, 0xFFFF);  // the box's text
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(TextOf(message), "打开USB成功");
  ShootScreen({main, box}, L"win32_window.bmp");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_NE(WaitFor([box]() -> HWND { return IsWindow(box) ? nullptr : box; }),
            nullptr)
      << "the box stayed open";

  // The encoder panel beside the window, with the call just made.
  HWND panel =
      program.FindTopLevel("LockcardEncoderPanel", "发卡器面板[Encoder]");
  ASSERT_NE(panel, nullptr) << "no encoder panel at start";
  RECT main_frame{};
  RECT panel_frame{};
  RECT both{};
  GetWindowRect(main, &main_frame);
  GetWindowRect(panel, &panel_frame);
  EXPECT_FALSE(IntersectRect(&both, &main_frame, &panel_frame));
  HWND trace = WaitFor([panel]() -> HWND {
    for (HWND child : ChildrenOf(panel)) {
      if (TextOf(child).find("initializeUSB = 0  (Success)  port=1") !=
          std::string::npos) {
        return child;
      }
    }
    return nullptr;
  });
  EXPECT_NE(trace, nullptr) << "the trace lacks the port's call";
  UpdateWindow(panel);
  ShootScreen({main, panel}, L"win32_windows.bmp");

  HWND exit_button = ChildWithText(main, "退出");
  ASSERT_NE(exit_button, nullptr);
  PostMessageW(exit_button, BM_CLICK, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0);
}

// What the main window's encoder panel says of the loaded library.
std::string LoadedLibraryOf(RunningProgram& program) {
  HWND panel =
      program.FindTopLevel("LockcardEncoderPanel", "发卡器面板[Encoder]");
  if (panel == nullptr) return "<no encoder panel>";
  for (HWND child : ChildrenOf(panel)) {
    const std::string text = TextOf(child);
    if (text.starts_with("已加载的库[Loaded library]")) return text;
  }
  return "<no library line>";
}

std::string FileNameOf(std::string_view path) {
  return std::string(path.substr(path.find_last_of("/\\") + 1));
}

TEST(OutsideTest, LibraryOptionLoadsThatLibrary) {
  RunningProgram program(std::string("--library \"") +
                         build_paths::kTestDoubleComplete + "\"");
  ASSERT_TRUE(program.started());
  HWND main = program.FindTopLevel("TForm1", "演示程序 DEMO");
  ASSERT_NE(main, nullptr) << "no main window";
  program.WaitUntilIdle();
  const std::string loaded = LoadedLibraryOf(program);
  // The test double has no simulator controls: the maker's kind of library.
  EXPECT_NE(loaded.find("厂家动态库[Maker's library]"), std::string::npos)
      << loaded;
  EXPECT_NE(loaded.find(FileNameOf(build_paths::kTestDoubleComplete)),
            std::string::npos)
      << loaded;

  HWND exit_button = ChildWithText(main, "退出");
  ASSERT_NE(exit_button, nullptr);
  PostMessageW(exit_button, BM_CLICK, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0);
}

struct RefusalCase {
  const char* name;
  std::string arguments;
  std::string told;  // a part of the box's text
  long status;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& c) {
  return out << c.name;
}

class OutsideRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Before any window the program says why in a box captioned with its
// title, and ends with a non-zero status once the box is closed.
TEST_P(OutsideRefusalTest, SaysWhyInABoxAndEnds) {
  const RefusalCase& c = GetParam();
  RunningProgram program(c.arguments);
  ASSERT_TRUE(program.started());

  HWND box = program.FindTopLevel("#32770", "感应卡Demo演示系统");
  ASSERT_NE(box, nullptr) << "no message box";
  HWND message = GetDlgItem(box, 0xFFFF);  // the box's text
  ASSERT_NE(message, nullptr);
  EXPECT_NE(TextOf(message).find(c.told), std::string::npos) << TextOf(message);
  EXPECT_TRUE(TopLevelWindowsOf(program.id()).size() == 1)
      << "a window besides the box";
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(program.WaitForExit(), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Start, OutsideRefusalTest,
    ::testing::Values(
        RefusalCase{"library_lacks_a_function",
                    std::string("--library \"") +
                        build_paths::kTestDoubleWithoutETime + "\"",
                    "has no function GetGuestETimeByCardDataStr", 1},
        RefusalCase{"library_missing", "--library=C:\\nonexistent\\Quabel.DLL",
                    "Cannot load the lock-card library "
                    "C:\\nonexistent\\Quabel.DLL",
                    1},
        RefusalCase{"unknown_argument", "--libary x",
                    "unknown argument '--libary'; see lockcard_demo.exe --help",
                    2},
        RefusalCase{"library_without_path", "--library",
                    "--library needs the path of a library", 2}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
