// What the card operations need from the screen, beyond the window's
// controls: the report box, the busy cursor and the local clock. The window
// implements these; tests record them.
#ifndef PLATFORM_UI_H_
#define PLATFORM_UI_H_

#include <string_view>

#include "platform/local_clock.h"

namespace platform {

enum class ReportIcon { kError, kWarning, kInformation };

// The caption of a report box unless an operation names another.
inline constexpr std::string_view kDefaultReportCaption = "提示";

// A modal message box with an OK button only; returns when it is closed.
// Line breaks in `text` are single '\n'.
class ReportBox {
 public:
  virtual ~ReportBox() = default;
  virtual void Show(std::string_view text, std::string_view caption,
                    ReportIcon icon) = 0;
};

// The screen cursor: busy (hourglass) while the encoder is read or written.
class BusyCursor {
 public:
  virtual ~BusyCursor() = default;
  virtual void SetBusy() = 0;
  virtual void SetNormal() = 0;
  // Back to the normal shape, however many SetBusy are still unmatched: an
  // operation cut short by an error leaves them so.
  virtual void RestoreAll() = 0;
};

}  // namespace platform

#endif  // PLATFORM_UI_H_
