#include "app/monitor_program.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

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
#include "monitor/monitor_texts.h"
#include "options/program_start.h"
#include "platform/local_clock.h"

namespace app {
namespace {

constexpr int kCannotStart = 1;
constexpr int kUsageError = 2;

std::string Usage() {
  return "usage: quabel-monitor [Qt options]\n" +
         std::string(monitor::kMonitorHelp);
}

// Says why the monitor cannot start, where the user will see it.
void Refuse(const std::string& message) {
  std::fprintf(stderr, "quabel-monitor: %s\n", message.c_str());
  if (ShowsWindows()) {
    QtReportBox reports(nullptr);
    reports.Show(message, std::string(monitor::kMonitorTitle),
                 platform::ReportIcon::kError);
  }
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
    Refuse(loaded.error
               ? loaded.error->Message()
               : loaded.library->path() + " is not the simulated encoder");
    return kCannotStart;
  }
  const cardlib::LoadedLibrary& bound = *loaded.library;
  cardlib::CardLibrary library(bound.table());
  platform::LocalClock clock;
  MonitorWindow window(*controls, feed, host_name, place);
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

}  // namespace

int RunMonitor(int argc, char** argv,
               const std::function<void(MonitorWindow& window)>& when_shown) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    }
    if (argument == "--version") {
      std::fputs(options::VersionText("quabel-monitor").c_str(), stdout);
      return 0;
    }
  }
  const desk::EncoderChoice choice =
      desk::ChooseEncoder(std::getenv("QUABEL_ENCODER"));
  if (choice.mode == desk::EncoderChoice::Mode::kPrivate) {
    std::fprintf(stderr,
                 "quabel-monitor: QUABEL_ENCODER=private keeps a program on "
                 "its own encoder; a monitor hosts one for others\n");
    return kUsageError;
  }
  if (!HasDisplay(argc, argv)) {
    std::fprintf(stderr,
                 "quabel-monitor: no display (DISPLAY and WAYLAND_DISPLAY are "
                 "unset); without a window, run quabel serve\n");
    return kUsageError;
  }
  QApplication application(argc, argv);
  if (argc > 1) {
    std::fprintf(stderr, "quabel-monitor: unknown argument %s\n%s", argv[1],
                 Usage().c_str());
    return kUsageError;
  }
  QApplication::setStyle(QStringLiteral("Windows"));

  monitor::MonitorFeed feed;
  auto started = desk::Host::Start(choice.host_name, feed);
  std::unique_ptr<desk::Host> host;
  std::thread serving;
  std::string place;
  if (auto* hosting = std::get_if<std::unique_ptr<desk::Host>>(&started)) {
    host = std::move(*hosting);
    place = host->socket_path();
    serving = std::thread([&host] { host->Run(); });
  } else if (!desk::Watcher::Join(choice.host_name)) {
    // Not served by another: the name or the folder is at fault.
    Refuse(std::get<std::string>(started));
    return kCannotStart;
  }
  // The window and the panel reach the encoder as every other program
  // does: through the simulated encoder joined to the host of this name.
  setenv("QUABEL_ENCODER", choice.host_name.c_str(), 1);
  const auto stop_hosting = [&] {
    if (!host || !serving.joinable()) return;
    host->Stop();
    serving.join();
  };
  const int status =
      ShowMonitor(choice.host_name, place, feed, stop_hosting, when_shown);
  stop_hosting();
  return status;
}

}  // namespace app
