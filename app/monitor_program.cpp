#include "app/monitor_program.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

#include "app/encoder_panel.h"
#include "app/monitor_window.h"
#include "app/program.h"
#include "app/qt_platform.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/simulator_controls.h"
#include "desk/channel.h"
#include "desk/host.h"
#include "desk/watch.h"
#include "monitor/host_watch.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitor_start.h"
#include "monitor/monitor_texts.h"
#include "monitor/trace_file.h"
#include "platform/local_clock.h"

namespace app {
namespace {

// The arguments after the program's name.
std::vector<std::string> ArgumentsOf(int argc, char** argv) {
  return {argv + std::min(argc, 1), argv + argc};
}

// Says why the monitor cannot start, where the user will see it: in a box
// too once Qt is up and draws somewhere.
void Refuse(const std::string& message) {
  std::fprintf(stderr, "quabel-monitor: %s\n", message.c_str());
  if (QApplication::instance() != nullptr && ShowsWindows()) {
    QtReportBox reports(nullptr);
    reports.Show(message, std::string(monitor::kMonitorTitle),
                 platform::ReportIcon::kError);
  }
}

// The saved trace at `path` in the monitor's window until it is closed: no
// host, no encoder.
int ShowFile(const std::string& path,
             const std::function<void(MonitorWindow& window)>& when_shown) {
  auto read = monitor::OpenTraceFile(path);
  if (const auto* error = std::get_if<std::string>(&read)) {
    Refuse(*error);
    return monitor::kUsageStatus;
  }
  auto& file = std::get<monitor::TraceFile>(read);
  monitor::MonitorFeed idle;  // nothing fills it
  MonitorWindow window(std::nullopt, idle, std::string(), std::string());
  window.ShowFile(monitor::TraceFileName(path),
                  monitor::TraceFileText(path, file), std::move(file.calls));
  window.show();
  window.activateWindow();
  if (when_shown) when_shown(window);
  QApplication::exec();
  return 0;
}

// The window over `feed`, beside the encoder panel, until it is closed;
// `stop_hosting` then ends what fills the feed, before the window goes.
// With no `place`, another monitor hosts the encoder and this one watches
// its calls.
int ShowMonitor(const std::string& host_name, const std::string& place,
                monitor::MonitorFeed& feed,
                const std::function<void()>& stop_hosting,
                const std::function<void(MonitorWindow& window)>& when_shown) {
  cardlib::LoadResult loaded = cardlib::LoadCardLibrary();
  const std::optional<cardlib::SimulatorControls> controls =
      loaded.library ? cardlib::SimulatorControls::Find(
                           [&bound = *loaded.library](const char* name) {
                             return bound.FindSymbol(name);
                           })
                     : std::nullopt;
  if (!controls) {
    Refuse(loaded.error ? loaded.error->Message()
                        : monitor::NotSimulatedText(loaded.library->path()));
    return monitor::kCannotStartStatus;
  }
  const cardlib::LoadedLibrary& bound = *loaded.library;
  cardlib::CardLibrary library(bound.table());
  platform::LocalClock clock;
  MonitorWindow window(controls, feed, host_name, place);
  std::unique_ptr<monitor::HostWatch> watch;
  if (place.empty()) {
    watch = std::make_unique<monitor::HostWatch>(
        host_name, feed, [&window](std::optional<std::int32_t> host_pid) {
          const std::string says = host_pid
                                       ? std::string(monitor::kWatchingText) +
                                             std::to_string(*host_pid)
                                       : std::string(monitor::kNoHostText);
          QMetaObject::invokeMethod(
              &window, "ShowPlace", Qt::QueuedConnection,
              Q_ARG(QString, QString::fromStdString(says)));
        });
  }
  window.show();
  std::unique_ptr<EncoderPanel> panel =
      AttachEncoderPanel(library, bound, clock);
  panel->BindShowKey(window);
  // The monitor gives up width for the panel rather than hide it on a
  // smaller screen.
  panel->ShowAtStartBeside(
      window, window.minimumSizeHint().width() +
                  (window.frameGeometry().width() - window.width()));
  window.SetOnCalls([&panel] { panel->RefreshSimulator(); });
  window.activateWindow();
  if (when_shown) when_shown(window);
  QApplication::exec();
  // Their threads wake the window: they end before it goes.
  watch.reset();
  stop_hosting();
  return 0;
}

// The host of `host_name`, or a watch of another monitor's, under the
// window until it is closed.
int HostAndShow(const std::string& host_name,
                const std::function<void(MonitorWindow& window)>& when_shown) {
  monitor::MonitorFeed feed;
  auto started = desk::Host::Start(host_name, feed);
  std::unique_ptr<desk::Host> host;
  std::thread serving;
  std::string place;
  if (auto* hosting = std::get_if<std::unique_ptr<desk::Host>>(&started)) {
    host = std::move(*hosting);
    place = host->socket_path();
    serving = std::thread([&host] { host->Run(); });
  } else if (!desk::Watcher::Join(host_name)) {
    // Not served by another: the name or the folder is at fault.
    Refuse(std::get<std::string>(started));
    return monitor::kCannotStartStatus;
  }
  // The window and the panel reach the encoder as every other program
  // does: through the simulated encoder joined to the host of this name.
  setenv("QUABEL_ENCODER", host_name.c_str(), 1);
  const auto stop_hosting = [&] {
    if (!host || !serving.joinable()) return;
    host->Stop();
    serving.join();
  };
  const int status =
      ShowMonitor(host_name, place, feed, stop_hosting, when_shown);
  stop_hosting();
  return status;
}

}  // namespace

int RunMonitor(int argc, char** argv,
               const std::function<void(MonitorWindow& window)>& when_shown) {
  const char* const encoder = std::getenv("QUABEL_ENCODER");
  const monitor::StartDecision early =
      monitor::DecideStart(ArgumentsOf(argc, argv), encoder);
  if (early.action == monitor::StartDecision::Action::kTell) {
    std::fputs(early.text.c_str(), stdout);
    return 0;
  }
  if (!HasDisplay(argc, argv)) {
    // A mistake in the command line or QUABEL_ENCODER is worth more than
    // the missing display: fixing the display alone would not start it.
    Refuse(early.action == monitor::StartDecision::Action::kRefuse
               ? early.text
               : std::string(monitor::kNoDisplayText));
    return monitor::kUsageStatus;
  }
  QApplication application(argc, argv);
  QApplication::setStyle(QStringLiteral("Windows"));
  // Again, now that Qt took its own options.
  const monitor::StartDecision decision =
      monitor::DecideStart(ArgumentsOf(argc, argv), encoder);
  return monitor::CarryOut(
      decision,
      {.tell =
           [](const std::string& text) { std::fputs(text.c_str(), stdout); },
       .refuse = Refuse,
       .open =
           [&](const std::string& path) { return ShowFile(path, when_shown); },
       .host =
           [&](const std::string& host_name) {
             return HostAndShow(host_name, when_shown);
           }});
}

}  // namespace app
