#include "tests/win32/outside_driver.h"

#include <array>
#include <thread>

namespace win32_test {
namespace {

struct WindowSearch {
  DWORD process_id = 0;
  std::vector<HWND> found;
};

// Plain functions, not lambdas: on 32-bit Windows an enumeration callback
// must be __stdcall.
BOOL CALLBACK CollectVisibleOfProcess(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search->process_id && IsWindowVisible(window)) {
    search->found.push_back(window);
  }
  return TRUE;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM data) {
  reinterpret_cast<std::vector<HWND>*>(data)->push_back(child);
  return TRUE;
}

}  // namespace

std::wstring BesideThisProgram(const wchar_t* name) {
  std::array<wchar_t, MAX_PATH> path{};
  const DWORD length =
      GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  std::wstring folder(path.data(), length);
  folder.resize(folder.find_last_of(L"\\/") + 1);
  return folder + name;
}

// Text of a window of another process. WM_GETTEXT is marshalled across
// processes; GetWindowTextW would not read another process's edit box.
std::string TextOf(HWND window) {
  std::array<wchar_t, 512> buffer{};
  DWORD_PTR length = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, buffer.size(),
                      reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG,
                      20000, &length);
  return platform::Utf8FromWide(
      std::wstring_view(buffer.data(), static_cast<std::size_t>(length)));
}

std::vector<HWND> TopLevelWindowsOf(DWORD process_id) {
  WindowSearch search{process_id, {}};
  EnumWindows(CollectVisibleOfProcess, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&children));
  return children;
}

// Polls until `find` gives a window or patience runs out.
HWND WaitFor(const std::function<HWND()>& find) {
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (std::chrono::steady_clock::now() < deadline) {
    if (HWND found = find()) return found;
    std::this_thread::sleep_for(50ms);
  }
  return nullptr;
}

HWND ChildWithText(HWND window, std::string_view text) {
  for (HWND child : ChildrenOf(window)) {
    if (TextOf(child) == text) return child;
  }
  return nullptr;
}

}  // namespace win32_test
