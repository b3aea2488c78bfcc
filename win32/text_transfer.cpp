#include "win32/text_transfer.h"

#include <commdlg.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "win32/wide.h"

namespace win32 {

std::wstring AskSavePath(HWND owner, std::string_view title,
                         std::string_view proposed_name,
                         std::initializer_list<FileKind> kinds,
                         const wchar_t* default_extension) {
  // As long as a path the wide functions take.
  std::wstring file(32768, L'\0');
  const std::wstring proposed = Widen(proposed_name);
  std::ranges::copy(proposed, file.begin());
  // Pairs of what the list shows and the pattern, each ending in a NUL.
  std::wstring filter;
  for (const FileKind& kind : kinds) {
    filter += Widen(kind.name) + L" (" + kind.pattern + L")";
    filter += L'\0';
    filter += kind.pattern;
    filter += L'\0';
  }
  const std::wstring wide_title = Widen(title);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrTitle = wide_title.c_str();
  dialog.lpstrDefExt = default_extension;
  dialog.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST |
                 OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
  // Loaded on first use, not at start: the dialog brings the printing
  // stack with it, megabytes that a program whose trace is never saved
  // would carry for nothing.
  static const auto kGetSaveFileName = [] {
    HMODULE dialogs = LoadLibraryW(L"comdlg32.dll");
    return dialogs == nullptr ? nullptr
                              : reinterpret_cast<decltype(&GetSaveFileNameW)>(
                                    reinterpret_cast<void*>(GetProcAddress(
                                        dialogs, "GetSaveFileNameW")));
  }();
  if (kGetSaveFileName == nullptr || kGetSaveFileName(&dialog) == 0) {
    return {};
  }
  // Up to the first NUL: the buffer is larger than the path.
  file.resize(std::wcslen(file.c_str()));
  return file;
}

void CopyToClipboard(HWND owner, const std::wstring& text) {
  if (OpenClipboard(owner) == 0) {
    MessageBeep(MB_ICONWARNING);
    return;
  }
  EmptyClipboard();
  const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(memory), text.c_str(), bytes);
    GlobalUnlock(memory);
    // The clipboard owns it from here on, unless it refused it.
    if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
}

}  // namespace win32
