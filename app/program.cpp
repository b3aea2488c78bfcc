#include "app/program.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "app/app_title.h"
#include "app/encoder_panel.h"
#include "app/first_paint.h"
#include "app/fonts.h"
#include "app/main_window.h"
#include "app/qt_platform.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "options/command_line.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// Without a display Qt would abort with a platform-plugin message that does
// not say what to do; we say it ourselves.
bool HasDisplay(int argc, char** argv) {
#if defined(__unix__) && !defined(__APPLE__)
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") ||
      std::getenv("QT_QPA_PLATFORM") != nullptr) {
    return true;
  }
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-platform") == 0) return true;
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

}  // namespace

namespace app {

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
    std::fprintf(stderr,
                 "%s: no display (DISPLAY and WAYLAND_DISPLAY are unset); run "
                 "it under Xvfb: xvfb-run -a %s\n",
                 program.c_str(), argv[0]);
    return 2;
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

  cardlib::LoadResult loaded = cardlib::LoadCardLibrary(
      command_line.library.empty() ? cardlib::DefaultLibraryName()
                                   : command_line.library);
  if (!loaded.library) {
    const std::string message =
        loaded.error ? loaded.error->Message() : cardlib::DefaultLibraryName();
    std::fprintf(stderr, "%s\n", message.c_str());
    if (ShowsWindows()) {
      QMessageBox::critical(nullptr, QString::fromUtf8(app::kApplicationTitle),
                            QString::fromStdString(message));
    }
    return 1;
  }

  cardlib::CardLibrary library(loaded.library->table());
  app::SystemClock clock;
  TForm1 Form1(library, clock);  // NOLINT(readability-identifier-naming)
  Form1.show();

  // The panel follows once the main window has painted, so the window the
  // operator works in is up first. Nothing can be clicked before then, so
  // no library call escapes the trace.
  std::unique_ptr<app::EncoderPanel> panel;
  RunAfterFirstPaint(Form1, [&] {
    panel = app::AttachEncoderPanel(library, *loaded.library, clock);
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
