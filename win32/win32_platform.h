// The screen side of the card operations over Win32: the system message
// box and the wait cursor.
#ifndef WIN32_WIN32_PLATFORM_H_
#define WIN32_WIN32_PLATFORM_H_

#include <windows.h>

#include <string_view>

#include "platform/ui.h"

namespace win32 {

// The MessageBoxW icon flag of `icon`.
UINT IconStyle(platform::ReportIcon icon);

// A modal MessageBoxW owned by `owner`, so it blocks the main window until
// OK is pressed.
class MessageReportBox : public platform::ReportBox {
 public:
  explicit MessageReportBox(HWND owner = nullptr) : owner_(owner) {}
  void SetOwner(HWND owner) { owner_ = owner; }
  void Show(std::string_view text, std::string_view caption,
            platform::ReportIcon icon) override;

 private:
  HWND owner_;
};

// The system's wait cursor while the encoder is read or written. The
// window asks IsBusy() on WM_SETCURSOR, so the shape stays when the mouse
// moves, and it stays over a report box shown before SetNormal.
class WaitCursor : public platform::BusyCursor {
 public:
  void SetBusy() override;
  void SetNormal() override;
  bool IsBusy() const { return depth_ > 0; }
  // Back to the arrow, however many SetBusy a handler left unmatched.
  void RestoreAll() override;

 private:
  int depth_ = 0;
};

}  // namespace win32

#endif  // WIN32_WIN32_PLATFORM_H_
