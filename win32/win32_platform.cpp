#include "win32/win32_platform.h"

#include <string>

#include "platform/wide_text.h"
#include "win32/wide.h"

namespace win32 {

UINT IconStyle(platform::ReportIcon icon) {
  switch (icon) {
    case platform::ReportIcon::kError:
      return MB_ICONERROR;
    case platform::ReportIcon::kWarning:
      return MB_ICONWARNING;
    case platform::ReportIcon::kInformation:
      return MB_ICONINFORMATION;
  }
  return 0;
}

void MessageReportBox::Show(std::string_view text, std::string_view caption,
                            platform::ReportIcon icon) {
  const std::wstring wide_text = Widen(text);
  const std::wstring wide_caption = Widen(caption);
  MessageBoxW(owner_, wide_text.c_str(), wide_caption.c_str(),
              MB_OK | IconStyle(icon));
}

void WaitCursor::SetBusy() {
  ++depth_;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

void WaitCursor::SetNormal() {
  if (depth_ > 0) --depth_;
  if (depth_ == 0) SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void WaitCursor::RestoreAll() {
  if (depth_ == 0) return;
  depth_ = 0;
  SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace win32
