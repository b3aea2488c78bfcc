// quabel-monitor.exe --open FILE as the program runs it: a saved trace's
// calls in the window's table, with no encoder behind them and the faults
// disabled.
#include <gtest/gtest.h>
#include <windows.h>

#include "win32/monitor_program.h"
// The list view's messages, declared with the types windows.h gives.
#include <commctrl.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/wide_text.h"
#include "tests/fixtures/saved_trace.h"
#include "tests/win32/quabel_dll_test.h"
#include "win32/monitor_window.h"
#include "win32/wide.h"

namespace {

// A spied call, a control the monitor leaves out, a call of quabel --json.
const std::string kTrace =
    fakes::SavedTrace(R"(C:\\Hotel\\Quabel.real.DLL)", "\r\n");

using tests::CellText;

TEST(Win32MonitorFileTest, ShowsTheTracesCallsWithTheFaultsDisabled) {
  // The process id in the name keeps two runs at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      ("monitor-file-" + std::to_string(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "hotel.jsonl";
  // Binary mode keeps the trace's CR LF line ends as they are. The stream is a temporary, so it is
  // flushed and closed at the end of this statement, before the monitor opens the file.
  std::ofstream(file, std::ios::binary) << kTrace;

  bool shown = false;
  std::string title;
  std::vector<std::vector<std::string>> rows;
  std::string place;
  bool any_fault_enabled = false;
  // RunMonitor returns only after the window has closed, so the callback copies what it sees into
  // the variables above and the expectations run on the copies.
  const int status = win32::RunMonitor(
      {"quabel-monitor", "--open", platform::Utf8FromWide(file.wstring())},
      [&](win32::MonitorWindow& window) {
        shown = true;
        title = platform::Utf8FromWide(win32::WindowText(window.Handle()));
        HWND table = window.Control("Calls");
        const auto count =
            static_cast<int>(SendMessageW(table, LVM_GETITEMCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
          rows.push_back({});
          for (int column = 0; column < 6; ++column) {
            rows.back().push_back(CellText(table, row, column));
          }
        }
        place = platform::Utf8FromWide(
            win32::WindowText(window.Control("HostPlace")));
        for (const char* name :
             {"FailFunction", "FailStatus", "SetFailNext", "SlowMs", "NoAnswer",
              "PutCardData", "LayCard"}) {
          // Once one control has been found enabled the value stays true, whatever the later ones
          // say.
          any_fault_enabled = any_fault_enabled ||
                              IsWindowEnabled(window.Control(name)) != FALSE;
        }
        // Posted and not sent, so that the callback finishes while the window still stands. The
        // close then lets the run end with status 0.
        PostMessageW(window.Handle(), WM_CLOSE, 0, 0);
      });
  // Removed before the first assertion, because a failed ASSERT leaves the test at once and would
  // leave the folder behind.
  std::filesystem::remove_all(folder);

  EXPECT_EQ(status, 0);
  ASSERT_TRUE(shown);
  EXPECT_TRUE(title.ends_with("[saved trace] hotel.jsonl")) << title;
  // The trace also has a control call that gets no row. It is not lost silently: the place text
  // checked below counts one line as not listed.
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0][0], "09:15:42.007");
  EXPECT_EQ(rows[0][1], "41");
  EXPECT_TRUE(rows[0][2].starts_with("front_desk")) << rows[0][2];
  EXPECT_EQ(rows[0][3], "GetDLLVersion");
  EXPECT_EQ(rows[1][3], "Buzzer");
  EXPECT_TRUE(rows[1][4].starts_with("-3")) << rows[1][4];
  EXPECT_NE(place.find("1 行未列出"), std::string::npos) << place;
  EXPECT_FALSE(any_fault_enabled);
}

}  // namespace
