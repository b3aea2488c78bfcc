// The renamed-library set-up on Windows: lockcard_demo.exe with the spy as
// Quabel.DLL beside it and the simulated encoder renamed Quabel.real.DLL.
// The window works as it does without the spy, and the log holds its calls.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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
    copy(LOCKCARD_DEMO, "lockcard_demo.exe");
    copy(SPY_LIBRARY, "Quabel.DLL");
    copy(SIMULATED_ENCODER, "Quabel.real.DLL");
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

TEST(SpyWindowTest, TheWindowWorksBehindTheSpyAndItsCallsAreLogged) {
  ProgramFolder folder;
  // Inherited by the program: the target is the renamed library beside
  // the spy, found without being named.
  SetEnvironmentVariableW(L"QUABEL_SPY_TARGET", nullptr);
  SetEnvironmentVariableW(L"QUABEL_SPY_LOG",
                          (folder.path() / "spy-%p.jsonl").wstring().c_str());
  RunningProgram program({}, (folder.path() / "lockcard_demo.exe").wstring());
  ASSERT_TRUE(program.started());

  HWND main = program.FindTopLevel("TForm1", "演示程序 DEMO");
  ASSERT_NE(main, nullptr) << "no window captioned 演示程序 DEMO";
  program.WaitUntilIdle();
  HWND open_port = ChildWithText(main, "第一步：打开端口[initializeUSB]");
  ASSERT_NE(open_port, nullptr);
  PostMessageW(open_port, BM_CLICK, 0, 0);
  HWND box = program.FindTopLevel("#32770", "提示");
  ASSERT_NE(box, nullptr) << "no message box captioned 提示";
  EXPECT_EQ(TextOf(GetDlgItem(box, 0xFFFF)), "打开USB成功");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  HWND exit_button = ChildWithText(main, "退出");
  ASSERT_NE(exit_button, nullptr);
  PostMessageW(exit_button, BM_CLICK, 0, 0);
  EXPECT_EQ(program.WaitForExit(), 0);

  const std::vector<std::string> lines = LinesOf(
      folder.path() / ("spy-" + std::to_string(program.id()) + ".jsonl"));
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

}  // namespace
