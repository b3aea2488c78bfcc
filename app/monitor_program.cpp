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
#include "desk/channel.h"
#include "desk/host.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitor_texts.h"
#include "options/program_start.h"
#include "platform/local_clock.h"

namespace app {
namespace {

constexpr int kCannotStart = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    "usage: quabel-monitor [Qt options]\n"
    "Hosts the desk's simulated encoder, which every program of yours that\n"
    "loads the simulated encoder joins, and shows each program's calls.\n"
    "QUABEL_ENCODER=NAME hosts the encoder of that name instead of the\n"
    "desk's default.\n";

// Says why the monitor cannot start, where the user will see it.
void Refuse(const std::string& message) {
  std::fprintf(stderr, "quabel-monitor: %s\n", message.c_str());
  if (ShowsWindows()) {
    QtReportBox reports(nullptr);
    reports.Show(message, std::string(monitor::kMonitorTitle),
                 platform::ReportIcon::kError);
  }
}

}  // namespace

int RunMonitor(int argc, char** argv,
               const std::function<void(MonitorWindow& window)>& when_shown) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage.data(), stdout);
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
                 kUsage.data());
    return kUsageError;
  }
  QApplication::setStyle(QStringLiteral("Windows"));

  monitor::MonitorFeed feed;
  auto started = desk::Host::Start(choice.host_name, feed);
  if (std::holds_alternative<std::string>(started)) {
    Refuse(std::get<std::string>(started));
    return kCannotStart;
  }
  std::unique_ptr<desk::Host> host =
      std::move(std::get<std::unique_ptr<desk::Host>>(started));
  std::thread serving([&host] { host->Run(); });

  // The panel's controls reach the encoder as every other program does:
  // through the simulated encoder joined to this very host.
  setenv("QUABEL_ENCODER", choice.host_name.c_str(), 1);
  cardlib::LoadResult loaded = cardlib::LoadCardLibrary();
  int status = 0;
  if (!loaded.library) {
    Refuse(loaded.error->Message());
    status = kCannotStart;
  } else {
    const std::unique_ptr<cardlib::LoadedLibrary>& bound = loaded.library;
    cardlib::CardLibrary library(bound->table());
    platform::LocalClock clock;
    MonitorWindow window(*host, feed, choice.host_name);
    window.show();
    std::unique_ptr<EncoderPanel> panel =
        AttachEncoderPanel(library, *bound, clock);
    panel->BindShowKey(window);
    panel->ShowAtStart(window);
    window.SetOnCalls([&panel] { panel->RefreshSimulator(); });
    window.activateWindow();
    if (when_shown) when_shown(window);
    QApplication::exec();
    // The host's threads wake the window: they end before it goes.
    host->Stop();
    serving.join();
  }
  if (serving.joinable()) {
    host->Stop();
    serving.join();
  }
  return status;
}

}  // namespace app
