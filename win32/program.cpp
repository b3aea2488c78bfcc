#include "win32/program.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "form/application.h"
#include "options/command_line.h"
#include "options/program_start.h"
#include "platform/local_clock.h"
#include "win32/call_runner.h"
#include "win32/encoder_panel.h"
#include "win32/main_window.h"
#include "win32/start_up.h"
#include "win32/wide.h"
#include "win32/window_class.h"

namespace win32 {
namespace {

constexpr wchar_t kApplicationClass[] = L"TApplication";

// The hidden window that owns the main window. It is shown with no size, so
// the task bar carries the program's title rather than the window's
// caption, and it hands the activation on to the main window.
LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wparam,
                                 LPARAM lparam) {
  if (message == WM_ACTIVATE && LOWORD(wparam) != WA_INACTIVE) {
    if (HWND main = GetWindow(window, GW_ENABLEDPOPUP)) {
      SetActiveWindow(main);
      return 0;
    }
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

HWND CreateApplicationWindow() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = ApplicationProc;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kApplicationClass;
  RegisterClassExW(&window_class);
  const std::wstring title = Widen(form::kApplicationTitle);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  return CreateWindowExW(
      0, kApplicationClass, title.c_str(),
      WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
      (work.left + work.right) / 2, (work.top + work.bottom) / 2, 0, 0, nullptr,
      nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int RunProgram() {
  std::vector<std::string> arguments = ProgramArguments();
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(arguments.size());
  const std::string program =
      options::ProgramName(argc > 0 ? argv[0] : nullptr);
  const options::CommandLine command_line =
      options::ParseCommandLine(argc, argv.data());
  // A display always exists here: every start failure gets its box.
  MessageReportBox start_reports;
  switch (command_line.action) {
    case options::Action::kHelp:
      Tell(options::UsageText(program), form::kApplicationTitle);
      return 0;
    case options::Action::kVersion:
      Tell(options::VersionText(program), form::kApplicationTitle);
      return 0;
    case options::Action::kError:
      options::ReportStartFailure(command_line.error, &start_reports);
      return options::kUsageErrorStatus;
    case options::Action::kRun:
      break;
  }
  // No toolkit takes options of its own here: anything left is a mistake.
  if (command_line.rest.size() > 2) {
    options::ReportStartFailure(
        options::UnknownArgumentText(program, command_line.rest[1]),
        &start_reports);
    return options::kUsageErrorStatus;
  }
  const std::unique_ptr<cardlib::LoadedLibrary> loaded =
      options::LoadLibraryOrReport(command_line, &start_reports);
  if (!loaded) return options::kLibraryErrorStatus;

  cardlib::CardLibrary library(loaded->table());
  platform::LocalClock clock;
  HWND application = CreateApplicationWindow();
  ShowWindow(application, SW_SHOWNOACTIVATE);
  int status = 0;
  {
    // NOLINTNEXTLINE(readability-identifier-naming)
    TForm1 Form1(library, clock, application);
    // Every call off the window's thread, so a slow encoder never freezes it.
    Win32CallRunner runner(Form1.Handle());
    library.SetRunner(&runner);
    Form1.Show();
    // The panel follows once the main window has painted, so the window the
    // operator works in is up first. Clicks, keys and posted commands wait
    // in the queue until then, so no library call escapes the trace.
    PaintPendingWindows();
    const std::unique_ptr<EncoderPanel> panel =
        AttachEncoderPanel(library, *loaded, clock, application);
    // Where it would cover the main window, it waits for F12 instead; the
    // main window keeps the focus either way.
    panel->ShowAtStart(Form1.Handle());
    status = RunMessageLoop([&](const MSG& message) {
      return Form1.HandleTabKey(message) ||
             panel->HandleKey(message, Form1.Handle());
    });
  }
  DestroyWindow(application);
  return status;
}

}  // namespace win32
