// The monitor window over a real host on a socket of its own, with this
// test as the program that calls the encoder through it.
#include "app/monitor_window.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>
#include <variant>

#include "abi/quabel.h"
#include "abi/quabel_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "desk/channel.h"
#include "desk/client.h"
#include "desk/host.h"
#include "desk/served_call.h"
#include "monitor/host_watch.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitor_texts.h"
#include "spy/monitor_sink.h"
#include "spy/record.h"
#include "tests/fixtures/build_paths.h"

class MonitorWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();
  void everyCallIsShownWithItsProcessAndSummedUp();
  void failNextAndLayCardReachTheEncoder();
  void savesTheShownCallsAsJsonLines();
  void spyRecordsShowAsCallsIntoTheMakersLibrary();
  void slowAndNoAnswerReachTheEncoder();
  void aSecondMonitorWatchesTheHostsCalls();
  void faultsSetElsewhereAndTheCallTheyHoldShowAtOnce();
  void faultsSetByAnotherProgramShowInTheBoxes_data();
  void faultsSetByAnotherProgramShowInTheBoxes();
  void callOfAnotherProgramHeldByHangShowsAsWaiting();

 private:
  template <typename T>
  T* Find(const char* name) {
    T* found = window_->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) qFatal("no control %s", name);
    return found;
  }
  int Call(quabel::FunctionId id, std::span<const quabel::RawArgument> raw) {
    return client_->Call(id, raw).value_or(-9999);
  }
  int Open() {
    const std::array raw = {quabel::Raw(1)};
    return Call(quabel::FunctionId::initializeUSB, raw);
  }
  std::string Read(int& status) {
    std::array<char, QUABEL_CARD_DATA_BUFFER_SIZE> buffer{};
    const std::array raw = {quabel::Raw(1), quabel::Raw(buffer.data())};
    status = Call(quabel::FunctionId::ReadCard, raw);
    return buffer.data();
  }

  std::string name_;
  std::unique_ptr<QTemporaryDir> runtime_;
  std::unique_ptr<monitor::MonitorFeed> feed_;
  std::unique_ptr<desk::Host> host_;
  std::thread serving_;
  std::unique_ptr<app::MonitorWindow> window_;
  std::unique_ptr<desk::Client> client_;
};

namespace {

// The simulated encoder's control functions as the window uses them,
// joined to the test's host: loaded once, as a program loads it.
const cardlib::SimulatorControls& Controls(const std::string& host_name) {
  static const cardlib::LoadResult loaded = [&] {
    qputenv("QUABEL_ENCODER", QByteArray::fromStdString(host_name));
    return cardlib::LoadCardLibrary();
  }();
  static const std::optional<cardlib::SimulatorControls> controls =
      loaded.library ? cardlib::SimulatorControls::Of(*loaded.library)
                     : std::nullopt;
  if (!controls) qFatal("the simulated encoder is not beside the test");
  return *controls;
}

// What the table shows in a cell, as the view asks its model.
QString Cell(const QTableView* table, int row, int column) {
  return table->model()->index(row, column).data().toString();
}

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The command line as another program on the test's host: its runtime
// folder and host name.
void StartQuabel(QProcess& quabel, const std::string& host_name,
                 const QStringList& arguments) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QUABEL_ENCODER"),
                     QString::fromStdString(host_name));
  quabel.setProcessEnvironment(environment);
  quabel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  quabel.start(QString::fromUtf8(build_paths::kQuabelProgram), arguments);
}

// `quabel ARGUMENTS` run to its end; its exit status, or -1 when it did not
// end.
int RunQuabel(const std::string& host_name, const QStringList& arguments) {
  QProcess quabel;
  StartQuabel(quabel, host_name, arguments);
  if (!quabel.waitForFinished(60000)) {
    quabel.kill();
    quabel.waitForFinished();
    return -1;
  }
  return quabel.exitStatus() == QProcess::NormalExit ? quabel.exitCode() : -1;
}

}  // namespace

void MonitorWindowTest::init() {
  // A runtime folder and a host name of this test's own.
  runtime_ = std::make_unique<QTemporaryDir>();
  QVERIFY(runtime_->isValid());
  qputenv("XDG_RUNTIME_DIR", runtime_->path().toLocal8Bit());
  name_ = "monitor-test-" + std::to_string(QCoreApplication::applicationPid());
  const std::string& name = name_;
  feed_ = std::make_unique<monitor::MonitorFeed>();
  auto started = desk::Host::Start(name, *feed_);
  QVERIFY2(std::holds_alternative<std::unique_ptr<desk::Host>>(started),
           std::get_if<std::string>(&started) != nullptr
               ? std::get<std::string>(started).c_str()
               : "");
  host_ = std::move(std::get<std::unique_ptr<desk::Host>>(started));
  serving_ = std::thread([this] { host_->Run(); });
  // The library is loaded once and keeps its connection: after the last
  // test's host went, its next call meets that host gone, and only the one
  // after joins this host. Joined before the window asks it anything.
  QTRY_VERIFY(Controls(name).DeckSize() > 0);
  window_ = std::make_unique<app::MonitorWindow>(Controls(name), *feed_, name,
                                                 host_->socket_path());
  window_->show();
  client_ = std::make_unique<desk::Client>(
      desk::EncoderChoice{desk::EncoderChoice::Mode::kNamed, name});
}

void MonitorWindowTest::cleanup() {
  client_.reset();
  if (serving_.joinable()) {
    host_->Stop();
    serving_.join();
  }
  window_.reset();
  host_.reset();
  feed_.reset();
  runtime_.reset();
}

void MonitorWindowTest::everyCallIsShownWithItsProcessAndSummedUp() {
  QCOMPARE(Open(), 0);
  int status = -1;
  Read(status);
  QCOMPARE(status, 0);
  auto* calls = Find<QTableView>("Calls");
  QTRY_COMPARE(calls->model()->rowCount(), 2);
  QCOMPARE(Cell(calls, 0, 3), QStringLiteral("initializeUSB"));
  QCOMPARE(Cell(calls, 1, 3), QStringLiteral("ReadCard"));
  QCOMPARE(Cell(calls, 1, 1),
           QString::number(QCoreApplication::applicationPid()));
  QVERIFY(window_->SummaryText().contains(QStringLiteral("ReadCard")));

  calls->selectRow(1);
  const QString details = Find<QPlainTextEdit>("CallDetails")->toPlainText();
  QVERIFY2(details.contains(QStringLiteral("ReadCard = 0")),
           qPrintable(details));
  QVERIFY(details.contains(QStringLiteral("cardHexStr -> ")));

  // A call of another program on the desk: each process in the filter,
  // and a filter shows that process's calls only, also those that come
  // while it is chosen.
  const qint64 ours = QCoreApplication::applicationPid();
  const qint64 theirs = ours + 1;
  const auto their_call = [&] {
    desk::ServedCall served;
    served.pid = static_cast<std::int32_t>(theirs);
    served.program = "front_desk";
    served.function = "Buzzer";
    served.started = std::chrono::system_clock::now();
    feed_->Served(served);
  };
  their_call();
  QTRY_COMPARE(calls->model()->rowCount(), 3);
  auto* processes = Find<QComboBox>("ProcessFilter");
  QCOMPARE(processes->count(), 3);
  const auto choose = [&](qint64 pid) {
    const int index = processes->findData(static_cast<int>(pid));
    QVERIFY(index > 0);
    processes->setCurrentIndex(index);
    QMetaObject::invokeMethod(processes, "activated", Q_ARG(int, index));
  };
  const auto shown_processes = [&] {
    QStringList pids;
    for (int row = 0; row < calls->model()->rowCount(); ++row) {
      pids << Cell(calls, row, 1);
    }
    return pids;
  };
  choose(ours);
  QCOMPARE(shown_processes(),
           QStringList({QString::number(ours), QString::number(ours)}));
  choose(theirs);
  QCOMPARE(shown_processes(), QStringList({QString::number(theirs)}));
  QCOMPARE(Open(), 0);
  their_call();
  QTRY_COMPARE(shown_processes(),
               QStringList({QString::number(theirs), QString::number(theirs)}));
}

void MonitorWindowTest::failNextAndLayCardReachTheEncoder() {
  QCOMPARE(Open(), 0);
  int status = -1;
  const std::string start_card = Read(status);
  QCOMPARE(status, 0);
  Find<QComboBox>("FailFunction")->setCurrentText(QStringLiteral("ReadCard"));
  Find<QSpinBox>("FailStatus")->setValue(9);
  QTest::mouseClick(Find<QPushButton>("SetFailNext"), Qt::LeftButton);
  Read(status);
  QCOMPARE(status, 9);
  Read(status);
  QCOMPARE(status, 0);  // only the next call fails

  // The start card laid again by its data, as a new card of the deck.
  Find<QLineEdit>("PutCardData")->setText(QString::fromStdString(start_card));
  QTest::mouseClick(Find<QPushButton>("LayCard"), Qt::LeftButton);
  QCOMPARE(Read(status), start_card);
  QCOMPARE(status, 0);
  QVERIFY2(Find<QLabel>("FaultResult")->text().endsWith(QStringLiteral("= 0")),
           qPrintable(Find<QLabel>("FaultResult")->text()));
}

void MonitorWindowTest::savesTheShownCallsAsJsonLines() {
  QCOMPARE(Open(), 0);
  QTRY_COMPARE(Find<QTableView>("Calls")->model()->rowCount(), 1);
  const QString path = runtime_->filePath(QStringLiteral("calls.jsonl"));
  window_->SetSavePathChooser([&] { return path; });
  QTest::mouseClick(Find<QPushButton>("SaveCalls"), Qt::LeftButton);
  QFile saved(path);
  QVERIFY(saved.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = saved.readAll().split('\n');
  QCOMPARE(lines.size(), 2);  // one call, and nothing after its "\n"
  QVERIFY(lines[0].contains("\"function\":\"initializeUSB\""));
  QVERIFY(lines[0].contains(
      ("\"pid\":" + std::to_string(QCoreApplication::applicationPid()))
          .c_str()));
}

void MonitorWindowTest::spyRecordsShowAsCallsIntoTheMakersLibrary() {
  spy::MonitorSink sink(name_);
  spy::SpyRecord record;
  record.thread_id = 99;
  record.ms = 2.5;
  record.call.function = "GetGuestLockNoByCardDataStr";
  record.call.status = 0;
  record.call.arguments = {cardlib::TracedNumber("coID", 74565),
                           cardlib::TracedText("cardHexStr", "A501")};
  cardlib::TracedValue lock_number;
  lock_number.name = "LockNo";
  lock_number.bytes = "0315";
  lock_number.buffer_size = QUABEL_SHORT_BUFFER_SIZE;
  record.call.outputs = {lock_number};
  QVERIFY(sink.Take(record, 4));

  auto* calls = Find<QTableView>("Calls");
  QTRY_COMPARE(calls->model()->rowCount(), 1);
  QVERIFY(
      Cell(calls, 0, 2)
          .contains(QString::fromUtf8(monitor::kThroughSpyShortText.data(),
                                      monitor::kThroughSpyShortText.size())));
  QCOMPARE(Cell(calls, 0, 5), QStringLiteral("2.500"));
  calls->selectRow(0);
  const QString details = Find<QPlainTextEdit>("CallDetails")->toPlainText();
  QVERIFY2(details.contains(QStringLiteral("tid 99")), qPrintable(details));
  QVERIFY(details.contains(QStringLiteral("(4 ")));
  QVERIFY(details.contains(QStringLiteral("LockNo -> \"0315\"")));
}

void MonitorWindowTest::slowAndNoAnswerReachTheEncoder() {
  const auto ask = [this](const char* control) {
    return client_->Control(control, {}).value_or(-9999);
  };
  auto* slow = Find<QSpinBox>("SlowMs");
  slow->setValue(1500);
  QMetaObject::invokeMethod(slow, "editingFinished");
  QCOMPARE(ask("QuabelSim_Slow"), 1500);
  auto* no_answer = Find<QCheckBox>("NoAnswer");
  no_answer->setChecked(true);
  QCOMPARE(ask("QuabelSim_NoAnswer"), 1);
  no_answer->setChecked(false);
  QCOMPARE(ask("QuabelSim_NoAnswer"), 0);
}

// A second monitor for the same name shows the host's calls as they are
// served, says whose host it watches, and that none serves once it stops.
void MonitorWindowTest::aSecondMonitorWatchesTheHostsCalls() {
  monitor::MonitorFeed watched;
  app::MonitorWindow second(Controls(name_), watched, name_, "");
  std::optional<monitor::HostWatch> watch;
  watch.emplace(name_, watched, [&second](std::optional<std::int32_t> pid) {
    QMetaObject::invokeMethod(
        &second, "ShowPlace", Qt::QueuedConnection,
        Q_ARG(QString,
              pid ? Text(monitor::kWatchingText) + QString::number(*pid)
                  : Text(monitor::kNoHostText)));
  });
  auto* place = second.findChild<QLabel*>(QStringLiteral("HostPlace"));
  const QString watching = Text(monitor::kWatchingText) +
                           QString::number(QCoreApplication::applicationPid());
  QTRY_COMPARE(place->text(), watching);

  QCOMPARE(Open(), 0);
  auto* calls = second.findChild<QTableView*>(QStringLiteral("Calls"));
  QTRY_COMPARE(calls->model()->rowCount(), 1);
  QCOMPARE(Cell(calls, 0, 3), QStringLiteral("initializeUSB"));
  QCOMPARE(Cell(calls, 0, 1),
           QString::number(QCoreApplication::applicationPid()));
  // Its faults column sets the one encoder.
  auto* no_answer = second.findChild<QCheckBox*>(QStringLiteral("NoAnswer"));
  no_answer->setChecked(true);
  QCOMPARE(client_->Control("QuabelSim_NoAnswer", {}).value_or(-1), 1);
  no_answer->setChecked(false);

  host_->Stop();
  serving_.join();
  QTRY_COMPARE(place->text(), Text(monitor::kNoHostText));
  watch.reset();
}

// Another program sets the faults: the window shows them without a call
// answering first, and the call they hold as one that waits.
void MonitorWindowTest::faultsSetElsewhereAndTheCallTheyHoldShowAtOnce() {
  QCOMPARE(Open(), 0);
  desk::Client other(
      desk::EncoderChoice{desk::EncoderChoice::Mode::kNamed, name_});
  const auto set = [&](const char* control, int value) {
    const std::array<desk::ControlArgument, 1> arguments = {value};
    return other.Control(control, arguments);
  };
  QCOMPARE(set("QuabelSim_SetSlow", 250), std::optional<int>(0));
  QCOMPARE(set("QuabelSim_SetNoAnswer", 1), std::optional<int>(0));
  QTRY_VERIFY(Find<QCheckBox>("NoAnswer")->isChecked());
  QTRY_COMPARE(Find<QSpinBox>("SlowMs")->value(), 250);
  QVERIFY2(Find<QLabel>("FaultsNow")
               ->text()
               .contains(QStringLiteral("不应答[no answer]")),
           qPrintable(Find<QLabel>("FaultsNow")->text()));

  int status = -1;
  std::thread held([&] { Read(status); });
  QTRY_VERIFY(Find<QLabel>("HeldCall")->isVisible());
  QVERIFY2(Find<QLabel>("HeldCall")
               ->text()
               .startsWith(QStringLiteral("ReadCard 未应答")),
           qPrintable(Find<QLabel>("HeldCall")->text()));
  QCOMPARE(set("QuabelSim_SetNoAnswer", 0), std::optional<int>(0));
  held.join();
  QCOMPARE(status, 0);
  QTRY_VERIFY(!Find<QLabel>("HeldCall")->isVisible());
  QTRY_VERIFY(!Find<QCheckBox>("NoAnswer")->isChecked());
}

// `quabel sim ...` in a process of its own sets a fault on the window's
// host: the window's boxes show it before any program calls the encoder.
void MonitorWindowTest::faultsSetByAnotherProgramShowInTheBoxes_data() {
  QTest::addColumn<QStringList>("arguments");
  QTest::addColumn<bool>("no_answer");
  QTest::addColumn<int>("slow_ms");
  QTest::addColumn<QString>("faults_now");
  QTest::newRow("hang on") << QStringList{"sim", "hang", "on"} << true << 0
                           << QStringLiteral("不应答[no answer]");
  QTest::newRow("slow 250") << QStringList{"sim", "slow", "250"} << false << 250
                            << QStringLiteral("慢速[slow] 250 ms");
  QTest::newRow("read-fails on")
      << QStringList{"sim", "read-fails", "on"} << false << 0
      << QStringLiteral("读卡失败[read fails]");
}

void MonitorWindowTest::faultsSetByAnotherProgramShowInTheBoxes() {
  QFETCH(QStringList, arguments);
  QFETCH(bool, no_answer);
  QFETCH(int, slow_ms);
  QFETCH(QString, faults_now);
  auto* faults = Find<QLabel>("FaultsNow");
  QCOMPARE(RunQuabel(name_, arguments), 0);
  QTRY_COMPARE(faults->text(), faults_now);
  QCOMPARE(Find<QCheckBox>("NoAnswer")->isChecked(), no_answer);
  QCOMPARE(Find<QSpinBox>("SlowMs")->value(), slow_ms);
  QCOMPARE(Find<QTableView>("Calls")->model()->rowCount(), 0);
  QVERIFY(!Find<QLabel>("HeldCall")->isVisible());
  QCOMPARE(RunQuabel(name_, {"sim", "reset"}), 0);
  QTRY_COMPARE(faults->text(), Text("无故障[no fault]"));
}

// A call of another program that hang holds shows as a waiting row, with
// that program's process, until hang is cleared; then it is answered and
// joins the table.
void MonitorWindowTest::callOfAnotherProgramHeldByHangShowsAsWaiting() {
  QCOMPARE(RunQuabel(name_, {"sim", "hang", "on"}), 0);
  QTRY_VERIFY(Find<QCheckBox>("NoAnswer")->isChecked());
  QProcess held;
  StartQuabel(held, name_, {"open"});
  QVERIFY(held.waitForStarted());
  const QString pid = QString::number(held.processId());
  auto* waiting = Find<QLabel>("HeldCall");
  QTRY_VERIFY(waiting->isVisible());
  QVERIFY2(waiting->text().startsWith(QStringLiteral("initializeUSB 未应答")) &&
               waiting->text().endsWith(QStringLiteral("pid ") + pid +
                                        QStringLiteral("  quabel")),
           qPrintable(waiting->text()));
  auto* calls = Find<QTableView>("Calls");
  QCOMPARE(calls->model()->rowCount(), 0);
  QCOMPARE(held.state(), QProcess::Running);

  QCOMPARE(RunQuabel(name_, {"sim", "hang", "off"}), 0);
  QVERIFY(held.waitForFinished(60000));
  QCOMPARE(held.exitCode(), 0);
  QTRY_VERIFY(!waiting->isVisible());
  QTRY_COMPARE(calls->model()->rowCount(), 1);
  QCOMPARE(Cell(calls, 0, 1), pid);
  QCOMPARE(Cell(calls, 0, 2), QStringLiteral("quabel"));
  QCOMPARE(Cell(calls, 0, 3), QStringLiteral("initializeUSB"));
  // The status the encoder gave, before its meaning.
  QCOMPARE(Cell(calls, 0, 4).section(QLatin1Char(' '), 0, 0),
           QStringLiteral("0"));
}

QTEST_MAIN(MonitorWindowTest)
#include "monitor_window_test.moc"
