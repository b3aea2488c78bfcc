// quabel-monitor --open FILE as the program runs it: a saved trace's calls
// in the window's table, with no encoder behind them and the faults off.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QLabel>
#include <QTemporaryDir>
#include <fstream>
#include <string>
#include <vector>

#include "app/monitor_program.h"
#include "app/monitor_window.h"
#include "monitor/monitor_start.h"
#include "tests/fixtures/saved_trace.h"

namespace {

// A spied call, a control the monitor leaves out, a call of quabel --json.
const std::string kTrace = fakes::SavedTrace("/opt/maker/libQuabel.so", "\n");

// What the callback in RunOn copies out of the window, so the tests can check it after the program
// has ended. With `shown` still false no window was ever handed over, and the other members hold
// only their defaults.
struct Shown {
  bool shown = false;
  QString title;
  std::vector<QStringList> rows;
  QString place;
  bool faults_enabled = true;
};

// Runs the program on `path` and closes the window as soon as it is up.
// Offscreen: the test shows nothing on the desk of whoever runs it.
int RunOn(const std::string& path, Shown& shown) {
  // Qt picks its platform plugin when the application object is constructed, so this has to come
  // before RunMonitor.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  std::string program = "quabel-monitor";
  std::string open = "--open";
  std::string file = path;
  // argv needs writable characters, hence the local strings, which live until RunMonitor returns.
  // The closing nullptr is not counted in argc.
  std::vector<char*> argv = {program.data(), open.data(), file.data(), nullptr};
  int argc = 3;
  return app::RunMonitor(argc, argv.data(), [&shown](app::MonitorWindow& w) {
    shown.shown = true;
    shown.title = w.windowTitle();
    const QAbstractItemModel* table =
        w.findChild<QAbstractItemView*>(QStringLiteral("Calls"))->model();
    for (int row = 0; row < table->rowCount(); ++row) {
      QStringList cells;
      for (int column = 0; column < table->columnCount(); ++column) {
        cells << table->index(row, column).data().toString();
      }
      shown.rows.push_back(cells);
    }
    shown.place = w.findChild<QLabel*>(QStringLiteral("HostPlace"))->text();
    for (const char* name : {"FailFunction", "SetFailNext", "SlowMs",
                             "NoAnswer", "PutCardData", "LayCard"}) {
      shown.faults_enabled =
          shown.faults_enabled &&
          w.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled();
    }
    // Queued, so the close runs from the event loop after this callback has returned, not in the
    // middle of it.
    QMetaObject::invokeMethod(&w, "close", Qt::QueuedConnection);
  });
}

TEST(MonitorFileTest, ShowsTheTracesCallsWithTheFaultsDisabled) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath("hotel.jsonl").toStdString();
  // The temporary stream closes at the end of this statement, so the whole trace is on disk before
  // RunOn reads it. Binary mode keeps the line ends as written.
  std::ofstream(path, std::ios::binary) << kTrace;

  Shown shown;
  EXPECT_EQ(RunOn(path, shown), 0);
  ASSERT_TRUE(shown.shown);
  EXPECT_TRUE(shown.title.endsWith(QStringLiteral("hotel.jsonl")))
      << shown.title.toStdString();
  EXPECT_TRUE(shown.title.contains(QStringLiteral("[saved trace]")))
      << shown.title.toStdString();
  // Three records less the control give two rows; the place label checked below counts the one
  // left out.
  ASSERT_EQ(shown.rows.size(), 2U);
  EXPECT_EQ(shown.rows[0].at(0), QStringLiteral("09:15:42.007"));
  EXPECT_EQ(shown.rows[0].at(1), QStringLiteral("41"));
  // Only the start is compared, since a spied call's cell carries a mark after the program's name.
  EXPECT_TRUE(shown.rows[0].at(2).startsWith(QStringLiteral("front_desk")));
  EXPECT_EQ(shown.rows[0].at(3), QStringLiteral("GetDLLVersion"));
  EXPECT_EQ(shown.rows[1].at(3), QStringLiteral("Buzzer"));
  EXPECT_TRUE(shown.rows[1].at(4).startsWith(QStringLiteral("-3")));
  EXPECT_TRUE(shown.place.contains(QStringLiteral("1 行未列出")))
      << shown.place.toStdString();
  EXPECT_FALSE(shown.faults_enabled);
}

TEST(MonitorFileTest, ABadLineEndsTheProgramWithoutAWindow) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const std::string path = folder.filePath("bad.jsonl").toStdString();
  // Good calls come before the bad line, so this also shows that they are not listed on their own.
  std::ofstream(path, std::ios::binary)
      << kTrace << R"({"function":"Buzzer","args":{}})"
      << "\n";
  const std::string missing = folder.filePath("none.jsonl").toStdString();
  for (const std::string& file : {path, missing}) {
    Shown shown;
    // Capturing starts anew for each file; GetCapturedStderr ends it, and googletest allows only
    // one stderr capture at a time.
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunOn(file, shown), monitor::kUsageStatus) << file;
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shown.shown) << file;
    EXPECT_NE(said.find("quabel-monitor: " + file + ": "), std::string::npos)
        << said;
  }
}

}  // namespace
