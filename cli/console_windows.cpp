// shellapi.h needs windows.h before it.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "cli/console.h"
#include "platform/wide_text.h"

namespace cli {
namespace {

// A console takes UTF-16 whatever its code page; a file or a pipe takes
// the UTF-8 bytes as they are.
void Write(std::FILE* stream, DWORD handle_id, std::string_view utf8) {
  const HANDLE handle = GetStdHandle(handle_id);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0) {
    if (const std::optional<std::wstring> wide = platform::WideFromUtf8(utf8)) {
      std::fflush(stream);
      DWORD written = 0;
      WriteConsoleW(handle, wide->data(), static_cast<DWORD>(wide->size()),
                    &written, nullptr);
      return;
    }
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

}  // namespace

void PrepareConsole() {
  SetConsoleOutputCP(CP_UTF8);
  // No "\r\n" for "\n", and no end at a Ctrl-Z byte in a script.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
}

std::vector<std::string> ArgumentsAsUtf8(int /*argc*/, char** /*argv*/) {
  // argv is in the ANSI code page, which loses what it cannot hold.
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    args.push_back(platform::Utf8FromWide(wide[i]));
  }
  LocalFree(static_cast<void*>(wide));
  return args;
}

void WriteOut(std::string_view utf8) { Write(stdout, STD_OUTPUT_HANDLE, utf8); }
void WriteErr(std::string_view utf8) { Write(stderr, STD_ERROR_HANDLE, utf8); }

InputFile OpenInput(const std::string& path) {
  if (path == "-")
    return {std::make_unique<std::istream>(std::cin.rdbuf()), {}};
  const std::optional<std::wstring> wide = platform::WideFromUtf8(path);
  if (!wide) return {nullptr, "the name is not UTF-8"};
  const std::filesystem::path file_path(*wide);
  std::error_code error;
  if (std::filesystem::is_directory(file_path, error)) {
    return {nullptr, "it is a folder"};
  }
  auto file = std::make_unique<std::ifstream>(file_path, std::ios::binary);
  if (!*file) return {nullptr, "cannot open it"};
  return {std::move(file), {}};
}

}  // namespace cli
