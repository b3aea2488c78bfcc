#include "win32/monitor_program.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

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
#include "win32/encoder_panel.h"
#include "win32/monitor_window.h"
#include "win32/start_up.h"
#include "win32/wide.h"
#include "win32/win32_platform.h"
#include "win32/window_class.h"

namespace win32 {
namespace {

// Says why the monitor cannot start, where the user will see it.
void Refuse(const std::string& message) {
  std::fprintf(stderr, "quabel-monitor: %s\n", message.c_str());
  MessageReportBox().Show(message, monitor::kMonitorTitle,
                          platform::ReportIcon::kError);
}

// Serves on a thread of its own until stopped; stopped before the window
// goes, as the host's threads post to it.
class ServingHost {
 public:
  explicit ServingHost(std::unique_ptr<desk::Host> host)
      : host_(std::move(host)), serving_([this] { host_->Run(); }) {}
  ~ServingHost() { Stop(); }
  ServingHost(const ServingHost&) = delete;
  ServingHost& operator=(const ServingHost&) = delete;

  const desk::Host& host() const { return *host_; }
  void Stop() {
    if (!serving_.joinable()) return;
    host_->Stop();
    serving_.join();
  }

 private:
  std::unique_ptr<desk::Host> host_;
  std::thread serving_;
};

// Runs the window and the panel over the loaded simulated encoder until
// the window is closed; stops `serving` before they go. Without `serving`,
// another monitor hosts the encoder and this one watches its calls.
int ShowMonitor(monitor::MonitorFeed& feed, std::optional<ServingHost>& serving,
                const std::string& host_name,
                const cardlib::LoadedLibrary& bound,
                const cardlib::SimulatorControls& controls,
                const std::function<void(MonitorWindow& window)>& when_shown) {
  cardlib::CardLibrary library(bound.table());
  platform::LocalClock clock;
  MonitorWindow window(feed, controls, host_name,
                       serving ? serving->host().socket_path() : "");
  std::optional<monitor::HostWatch> watch;
  if (!serving) {
    watch.emplace(
        host_name, feed, [&window](std::optional<std::int32_t> host_pid) {
          window.PostPlace(host_pid ? std::string(monitor::kWatchingText) +
                                          std::to_string(*host_pid)
                                    : std::string(monitor::kNoHostText));
        });
  }
  window.SetOnClosed([] { PostQuitMessage(0); });
  ShowWindow(window.Handle(), SW_SHOW);
  PaintPendingWindows();
  const std::unique_ptr<EncoderPanel> panel =
      AttachEncoderPanel(library, bound, clock, window.Handle());
  window.ShowPanelBeside(*panel);
  // Other programs' calls change the card in the field and its data.
  window.SetOnCalls([&panel] { panel->RefreshSimulator(); });
  if (when_shown) when_shown(window);
  // The panel first: F12 on the monitor shows it.
  const int status = RunMessageLoop([&](const MSG& message) {
    return panel->HandleKey(message, window.Handle()) ||
           window.HandleKey(message);
  });
  watch.reset();
  if (serving) serving->Stop();
  return status;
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
  MonitorWindow window(idle, std::nullopt, std::string(), std::string());
  window.ShowFile(monitor::TraceFileName(path),
                  monitor::TraceFileText(path, file), std::move(file.calls));
  window.SetOnClosed([] { PostQuitMessage(0); });
  ShowWindow(window.Handle(), SW_SHOW);
  if (when_shown) when_shown(window);
  return RunMessageLoop(
      [&window](const MSG& message) { return window.HandleKey(message); });
}

// The host of `host_name`, or a watch of another monitor's, under the
// window until it is closed.
int HostAndShow(const std::string& host_name,
                const std::function<void(MonitorWindow& window)>& when_shown) {
  monitor::MonitorFeed feed;
  auto started = desk::Host::Start(host_name, feed);
  std::optional<ServingHost> serving;
  if (auto* hosting = std::get_if<std::unique_ptr<desk::Host>>(&started)) {
    serving.emplace(std::move(*hosting));
  } else if (!desk::Watcher::Join(host_name)) {
    // Not served by another: the name or the channel is at fault.
    Refuse(std::get<std::string>(started));
    return monitor::kCannotStartStatus;
  }

  // The window's controls reach the encoder as every other program does:
  // through the simulated encoder joined to the host of this name. The C
  // runtime's copy and the process's both, whichever the library reads.
  _putenv_s("QUABEL_ENCODER", host_name.c_str());
  SetEnvironmentVariableW(L"QUABEL_ENCODER", Widen(host_name).c_str());
  const cardlib::LoadResult loaded = cardlib::LoadCardLibrary();
  if (!loaded.library) {
    Refuse(loaded.error->Message());
    return monitor::kCannotStartStatus;
  }
  const cardlib::LoadedLibrary& bound = *loaded.library;
  const std::optional<cardlib::SimulatorControls> controls =
      cardlib::SimulatorControls::Find(
          [&bound](const char* name) { return bound.FindSymbol(name); });
  if (!controls) {
    Refuse(monitor::NotSimulatedText(bound.path()));
    return monitor::kCannotStartStatus;
  }
  return ShowMonitor(feed, serving, host_name, bound, *controls, when_shown);
}

}  // namespace

int RunMonitor(const std::vector<std::string>& arguments,
               const std::function<void(MonitorWindow& window)>& when_shown) {
  // After the program's name.
  const std::vector<std::string> given(
      arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end());
  const monitor::StartDecision decision =
      monitor::DecideStart(given, std::getenv("QUABEL_ENCODER"));
  return monitor::CarryOut(
      decision,
      {.tell =
           [](const std::string& text) { Tell(text, monitor::kMonitorTitle); },
       .refuse = Refuse,
       .open =
           [&](const std::string& path) { return ShowFile(path, when_shown); },
       .host =
           [&](const std::string& host_name) {
             return HostAndShow(host_name, when_shown);
           }});
}

}  // namespace win32
