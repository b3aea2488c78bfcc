#include "win32/program.h"

#include <windows.h>

#include <memory>
#include <string>

#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "form/application.h"
#include "platform/local_clock.h"
#include "platform/wide_text.h"
#include "win32/encoder_panel.h"
#include "win32/main_window.h"
#include "win32/wide.h"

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
  cardlib::LoadResult loaded = cardlib::LoadCardLibrary();
  if (!loaded.library) {
    const std::string message =
        loaded.error ? loaded.error->Message() : cardlib::DefaultLibraryName();
    const std::wstring text = Widen(message);
    const std::wstring title = Widen(form::kApplicationTitle);
    MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
    return 1;
  }

  cardlib::CardLibrary library(loaded.library->table());
  platform::LocalClock clock;
  HWND application = CreateApplicationWindow();
  ShowWindow(application, SW_SHOWNOACTIVATE);
  int status = 0;
  {
    TForm1 Form1(library, clock,
                 application);  // NOLINT(readability-identifier-naming)
    Form1.Show();
    // The panel follows the main window, so the window the operator works
    // in is up first; nothing can be clicked before the panel watches.
    const std::unique_ptr<EncoderPanel> panel =
        AttachEncoderPanel(library, *loaded.library, clock, application);
    // Where it would cover the main window, it waits for F12 instead; the
    // main window keeps the focus either way.
    panel->ShowAtStart(Form1.Handle());
    MSG message{};
    BOOL got = FALSE;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0) {
      if (got == -1) {
        status = 1;
        break;
      }
      if (Form1.HandleTabKey(message) ||
          panel->HandleKey(message, Form1.Handle())) {
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  DestroyWindow(application);
  return status;
}

}  // namespace win32
