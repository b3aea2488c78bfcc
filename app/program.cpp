#include "app/program.h"

#include <QApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/encoder_panel.h"
#include "app/first_paint.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/qt_call_runner.h"
#include "app/qt_platform.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "options/command_line.h"
#include "options/program_start.h"
#include "platform/local_clock.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Qt's own options as QGuiApplication, QApplication and the X11 platform
// take them, each with whether a value follows. Only needed where Qt cannot
// be asked itself: without a display.
struct ToolkitOption {
  std::string_view name;  // without its leading dash
  bool takes_value;
};
constexpr ToolkitOption kToolkitOptions[] = {
    {"platform", true},       {"platformpluginpath", true},
    {"platformtheme", true},  {"plugin", true},
    {"qmljsdebugger", false}, {"qwindowgeometry", true},
    {"qwindowicon", true},    {"qwindowtitle", true},
    {"reverse", false},       {"session", true},
    {"display", true},        {"geometry", true},
    {"name", true},           {"visual", true},
    {"nograb", false},        {"dograb", false},
    {"style", true},          {"stylesheet", true},
    {"widgetcount", false},
};

// The Qt option `argument` is, with "-name" and "--name" alike and an
// attached "=value"; nullptr when it is none.
const ToolkitOption* ToolkitOptionOf(std::string_view argument,
                                     bool& value_attached) {
  if (argument.starts_with("--")) argument.remove_prefix(1);
  if (!argument.starts_with('-')) return nullptr;
  argument.remove_prefix(1);
  const std::size_t equals = argument.find('=');
  value_attached = equals != std::string_view::npos;
  const std::string_view name = argument.substr(0, equals);
  for (const ToolkitOption& option : kToolkitOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The first argument that is none of Qt's options (or their values), or
// nullptr.
const char* FirstUnknownArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    bool value_attached = false;
    const ToolkitOption* option = ToolkitOptionOf(argv[i], value_attached);
    if (option == nullptr) return argv[i];
    if (option->takes_value && !value_attached) ++i;
  }
  return nullptr;
}

}  // namespace

namespace app {

// Without a display Qt would abort with a platform-plugin message that does
// not say what to do; we say it ourselves. A platform or display named on
// the command line counts: Qt is to try it.
bool HasDisplay(int argc, char** argv) {
#if defined(__unix__) && !defined(__APPLE__)
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ||
      std::getenv("QT_QPA_PLATFORM") != nullptr) {
    return true;
  }
  for (int i = 1; i < argc; ++i) {
    bool value_attached = false;
    const ToolkitOption* option = ToolkitOptionOf(argv[i], value_attached);
    if (option != nullptr &&
        (option->name == "platform" || option->name == "display")) {
      return true;
    }
  }
  return false;
#else
  (void)argc;
  (void)argv;
  return true;
#endif
}

// Platforms that draw nowhere: a message box there could never be closed.
bool ShowsWindows() {
  const QString platform = QGuiApplication::platformName();
  return platform != QLatin1String("offscreen") &&
         platform != QLatin1String("minimal");
}

int RunProgram(int argc, char** argv,
               const std::function<void(QWidget& main_window)>& when_shown) {
  const std::string program =
      options::ProgramName(argc > 0 ? argv[0] : nullptr);
  options::CommandLine command_line = options::ParseCommandLine(argc, argv);
  switch (command_line.action) {
    case options::Action::kHelp:
      std::fputs(options::UsageText(program).c_str(), stdout);
      return 0;
    case options::Action::kVersion:
      std::fputs(options::VersionText(program).c_str(), stdout);
      return 0;
    case options::Action::kError:
      std::fprintf(stderr, "%s\n", command_line.error.c_str());
      return options::kUsageErrorStatus;
    case options::Action::kRun:
      break;
  }
  // Qt reads its own options from what is left and takes them out; it keeps
  // a reference to the count, so both live as long as the application.
  int toolkit_argc = static_cast<int>(command_line.rest.size()) - 1;
  char** toolkit_argv = command_line.rest.data();

  if (!HasDisplay(toolkit_argc, toolkit_argv)) {
    // A mistake in the command line is worth more than the missing display:
    // fixing the display alone would not start the program.
    if (const char* unknown =
            FirstUnknownArgument(toolkit_argc, toolkit_argv)) {
      std::fprintf(stderr, "%s\n",
                   options::UnknownArgumentText(program, unknown).c_str());
      return options::kUsageErrorStatus;
    }
    std::fprintf(stderr,
                 "%s: no display (DISPLAY and WAYLAND_DISPLAY are unset); run "
                 "it under Xvfb: xvfb-run -a %s\n",
                 program.c_str(), argv[0]);
    return options::kUsageErrorStatus;
  }

  QApplication application(toolkit_argc, toolkit_argv);
  if (toolkit_argc > 1) {
    std::fprintf(
        stderr, "%s\n",
        options::UnknownArgumentText(program, toolkit_argv[1]).c_str());
    return options::kUsageErrorStatus;
  }
  // The desktop shows the entry's name, 感应卡Demo演示系统, and its icon for
  // our windows; their captions stay the window's own.
  QGuiApplication::setDesktopFileName(QStringLiteral(LOCKCARD_APP_ID));
  app::InstallFontSubstitutes();
  QApplication::setStyle(QStringLiteral("Windows"));

  // Where nothing is drawn a box could never be closed: standard error only.
  std::optional<app::QtReportBox> start_reports;
  if (ShowsWindows()) start_reports.emplace(nullptr);
  const std::unique_ptr<cardlib::LoadedLibrary> loaded =
      options::LoadLibraryOrReport(command_line,
                                   start_reports ? &*start_reports : nullptr);
  if (!loaded) return options::kLibraryErrorStatus;

  cardlib::CardLibrary library(loaded->table());
  platform::LocalClock clock;
  TForm1 Form1(library, clock);  // NOLINT(readability-identifier-naming)
  // Every call off the window's thread, so a slow encoder never freezes it.
  app::QtCallRunner runner(Form1);
  library.SetRunner(&runner);
  Form1.show();

  // The panel follows once the main window has painted, so the window the
  // operator works in is up first. Nothing can be clicked before then, so
  // no library call escapes the trace.
  std::unique_ptr<app::EncoderPanel> panel;
  RunAfterFirstPaint(Form1, [&] {
    panel = app::AttachEncoderPanel(library, *loaded, clock);
    panel->BindShowKey(Form1);
    // Where it would cover the main window, it waits for F12 instead.
    if (panel->ShowAtStart(Form1)) {
      // The main window keeps the focus; the panel only sits beside it.
      Form1.activateWindow();
    }
  });
  if (when_shown) when_shown(Form1);
  QApplication::exec();
  return 0;
}

}  // namespace app
