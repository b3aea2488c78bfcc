// Text leaving a window: into a file the operator picks in the system's save
// dialog, or onto the clipboard.
#ifndef WIN32_TEXT_TRANSFER_H_
#define WIN32_TEXT_TRANSFER_H_

#include <windows.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace win32 {

// One entry of the save dialog's list of file types.
struct FileKind {
  std::string_view name;   // UTF-8
  const wchar_t* pattern;  // "*.txt"
};

// The system's save dialog over `owner`, proposing `proposed_name`; the
// path chosen, or empty when the operator cancelled. A name typed without
// an extension gets `default_extension` ("txt").
std::wstring AskSavePath(HWND owner, std::string_view title,
                         std::string_view proposed_name,
                         std::initializer_list<FileKind> kinds,
                         const wchar_t* default_extension);

// Puts `text` on the clipboard as Unicode text; a warning beep when the
// clipboard cannot be had.
void CopyToClipboard(HWND owner, const std::wstring& text);

}  // namespace win32

#endif  // WIN32_TEXT_TRANSFER_H_
