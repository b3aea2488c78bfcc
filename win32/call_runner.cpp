#include "win32/call_runner.h"

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "form/tform1.h"
#include "win32/wide.h"

namespace win32 {
namespace {

// Ids of our own, apart from the window's.
constexpr UINT_PTR kWhileRunningSubclass = 0x5157;
constexpr UINT_PTR kSecondsTimer = 0x5157;

}  // namespace

// Shared by the calls' thread and the window's: the calls' thread may
// outlive the runner when the program ends while a call hangs. One thread
// makes every call, since starting a thread per call costs more than many
// a call does.
struct Win32CallRunner::Worker {
  Worker() : answered(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Worker() { CloseHandle(answered); }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Makes each call handed to it, until told to stop.
  static void Serve(const std::shared_ptr<Worker>& worker) {
    std::unique_lock lock(worker->mutex);
    for (;;) {
      worker->wake.wait(
          lock, [&] { return worker->stop || worker->call != nullptr; });
      if (worker->stop) return;
      const std::function<std::int32_t()>* call =
          std::exchange(worker->call, nullptr);
      lock.unlock();
      const std::int32_t status = (*call)();
      lock.lock();
      worker->status = status;
      SetEvent(worker->answered);
    }
  }

  std::mutex mutex;
  std::condition_variable wake;
  // The call to make; the caller keeps it until `answered` is set.
  const std::function<std::int32_t()>* call = nullptr;
  bool stop = false;
  std::int32_t status = 0;
  HANDLE answered;  // set once per call made
};

namespace {

COLORREF ToColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

Win32CallRunner::Win32CallRunner(HWND main_window,
                                 const platform::SteadyClock& clock)
    : main_window_(main_window), clock_(clock) {}

Win32CallRunner::~Win32CallRunner() {
  if (worker_) {
    {
      const std::lock_guard lock(worker_->mutex);
      worker_->stop = true;
    }
    worker_->wake.notify_one();
  }
  if (note_font_ != nullptr) DeleteObject(note_font_);
}

std::int32_t Win32CallRunner::Run(
    std::string_view function, const std::function<std::int32_t()>& call,
    const std::function<void(int seconds)>& unanswered) {
  if (!worker_) {
    // Only once a call is made: a program that makes none starts no thread.
    worker_ = std::make_shared<Worker>();
    std::thread([worker = worker_] { Worker::Serve(worker); }).detach();
  }
  {
    // The call and what it refers to stay valid: this function returns only
    // once the call has answered, or the process ends first.
    const std::lock_guard lock(worker_->mutex);
    worker_->call = &call;
  }
  worker_->wake.notify_one();

  function_ = std::string(function);
  unanswered_ = &unanswered;
  started_ = clock_.Now();
  SetWindowSubclass(main_window_, &Win32CallRunner::WhileRunningProc,
                    kWhileRunningSubclass, reinterpret_cast<DWORD_PTR>(this));
  // A timer message, so the seconds are counted in whichever loop takes
  // the messages: also in a box's or a menu's.
  SetTimer(main_window_, kSecondsTimer, 1000, nullptr);
  while (MsgWaitForMultipleObjectsEx(1, &worker_->answered, INFINITE,
                                     QS_ALLINPUT,
                                     MWMO_INPUTAVAILABLE) != WAIT_OBJECT_0) {
    HandleWaitingMessages();
  }
  KillTimer(main_window_, kSecondsTimer);
  RemoveWindowSubclass(main_window_, &Win32CallRunner::WhileRunningProc,
                       kWhileRunningSubclass);
  if (note_ != nullptr) {
    DestroyWindow(note_);
    note_ = nullptr;
  }
  unanswered_ = nullptr;
  const std::lock_guard lock(worker_->mutex);
  return worker_->status;
}

void Win32CallRunner::CountSecond() {
  const auto waited = clock_.Now() - started_;
  const auto seconds = std::chrono::floor<std::chrono::seconds>(waited);
  if (seconds >= cardlib::kUnansweredAfter) {
    ShowNote(function_, static_cast<int>(seconds.count()));
    (*unanswered_)(static_cast<int>(seconds.count()));
  }
  // On the next whole second of the wait, however late this one came.
  const auto until_next = std::chrono::ceil<std::chrono::milliseconds>(
      seconds + std::chrono::seconds(1) - waited);
  SetTimer(main_window_, kSecondsTimer,
           static_cast<UINT>(std::max<long long>(until_next.count(), 1)),
           nullptr);
}

void Win32CallRunner::HandleWaitingMessages() {
  MSG message{};
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
    if (message.message == WM_QUIT) {
      // The program is ending while the call may never answer.
      TerminateProcess(GetCurrentProcess(), static_cast<UINT>(message.wParam));
    }
    if (IsHeldInput(message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

bool Win32CallRunner::IsHeldInput(const MSG& message) const {
  const UINT kind = message.message;
  // The system keys stay: Alt+F4 still closes the window.
  const bool key = kind >= WM_KEYFIRST && kind <= WM_KEYLAST &&
                   kind != WM_SYSKEYDOWN && kind != WM_SYSKEYUP &&
                   kind != WM_SYSCHAR;
  // The client area's mouse only: the frame's stays, to move or close it.
  const bool mouse = kind >= WM_MOUSEFIRST && kind <= WM_MOUSELAST;
  if (!key && !mouse) return false;
  return message.hwnd == main_window_ ||
         IsChild(main_window_, message.hwnd) != 0;
}

LRESULT CALLBACK Win32CallRunner::WhileRunningProc(HWND window, UINT message,
                                                   WPARAM wparam, LPARAM lparam,
                                                   UINT_PTR /*id*/,
                                                   DWORD_PTR data) {
  auto* self = reinterpret_cast<Win32CallRunner*>(data);
  switch (message) {
    case WM_TIMER:
      if (wparam == kSecondsTimer && self->unanswered_ != nullptr) {
        self->CountSecond();
        return 0;
      }
      break;
    case WM_CLOSE:
      // Nothing is to be kept, and the call may never answer: out at once,
      // before the library or anything else can hold the way out.
      TerminateProcess(GetCurrentProcess(), 0);
      return 0;
    case WM_CTLCOLORSTATIC:
      if (reinterpret_cast<HWND>(lparam) == self->note_ &&
          self->note_ != nullptr) {
        auto* const dc = reinterpret_cast<HDC>(wparam);
        SetTextColor(dc, ToColorRef(form::kUnansweredNoteColour.rgb));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wparam, lparam);
}

void Win32CallRunner::ShowNote(std::string_view function, int seconds) {
  const std::wstring text = Widen(cardlib::UnansweredNote(function, seconds));
  if (note_ != nullptr) {
    SetWindowTextW(note_, text.c_str());
    return;
  }
  const form::Place& place = form::kUnansweredNotePlace;
  note_ = CreateWindowExW(
      0, L"STATIC", text.c_str(),
      WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX,
      place.left, place.top, place.width, place.height, main_window_, nullptr,
      GetModuleHandleW(nullptr), nullptr);
  if (note_font_ == nullptr) {
    const std::wstring face = Widen(form::kUnansweredNoteFont.face);
    note_font_ = CreateFontW(-form::kUnansweredNoteFont.pixel_height, 0, 0, 0,
                             FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
  }
  SendMessageW(note_, WM_SETFONT, reinterpret_cast<WPARAM>(note_font_), TRUE);
}

}  // namespace win32
