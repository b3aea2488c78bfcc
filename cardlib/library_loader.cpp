#include "cardlib/library_loader.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/wide_text.h"
#else
#include <dlfcn.h>
#include <link.h>

#include <system_error>
#endif

namespace cardlib {
namespace {

#if defined(_WIN32)
// Wide paths throughout: the A functions speak the ANSI code page and lose a
// Chinese folder name.
std::wstring ModulePath(HMODULE module) {
  std::wstring path(MAX_PATH, L'\0');
  // A path that fills the buffer may have been cut: ask again, larger, up
  // to the longest path Windows has.
  while (path.size() <= 32768) {
    const DWORD n = GetModuleFileNameW(module, path.data(),
                                       static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
  return {};
}

bool IsPath(const std::string& name) {
  return name.find_first_of("/\\:") != std::string::npos;
}

// A bare name is looked for beside the program first, whatever the system's
// search order says: the file found there, or empty.
std::wstring BesideProgram(const std::wstring& name) {
  const std::wstring program = ModulePath(nullptr);
  const std::size_t folder_end = program.find_last_of(L"\\/");
  if (folder_end == std::wstring::npos) return {};
  std::wstring beside = program.substr(0, folder_end + 1) + name;
  if (GetFileAttributesW(beside.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  return beside;
}

// The file a name stands for, where it can be known before loading.
std::string FileToOpen(const std::string& name) {
  if (IsPath(name)) return name;
  std::optional<std::wstring> wide = platform::WideFromUtf8(name);
  if (!wide) return {};
  const std::wstring beside = BesideProgram(*wide);
  return beside.empty() ? std::string() : platform::Utf8FromWide(beside);
}

void* OpenLibrary(const std::string& name) {
  std::optional<std::wstring> wide = platform::WideFromUtf8(name);
  if (!wide) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return nullptr;
  }
  if (IsPath(name)) {
    std::replace(wide->begin(), wide->end(), L'/', L'\\');
    return reinterpret_cast<void*>(LoadLibraryW(wide->c_str()));
  }
  // Then through the system's search.
  const std::wstring beside = BesideProgram(*wide);
  if (!beside.empty()) {
    return reinterpret_cast<void*>(
        LoadLibraryExW(beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
  }
  return reinterpret_cast<void*>(LoadLibraryW(wide->c_str()));
}
void* Symbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
std::string LastLoaderError() {
  const DWORD error = GetLastError();
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words(text == nullptr ? L"" : text, n);
  LocalFree(text);
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  const std::string code = "system error " + std::to_string(error);
  return words.empty() ? code
                       : platform::Utf8FromWide(words) + " (" + code + ")";
}
std::string OpenedPath(void* handle, const std::string& fallback) {
  const std::wstring path = ModulePath(static_cast<HMODULE>(handle));
  return path.empty() ? fallback : platform::Utf8FromWide(path);
}
#else
// A bare name is looked for beside the program first (the build tree), then
// in the installed package's own library folder, relative to the program.
// The run path says the same, but a dlopen wrapped by a sanitizer runtime
// searches from the runtime's own location instead, so we do not rely on it.
std::string BesideProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return {};
  std::error_code error;
  const std::filesystem::path program =
      std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  for (const std::filesystem::path& folder :
       {program.parent_path(),
        program.parent_path() / LOCKCARD_PRIVATE_LIBDIR_FROM_BINDIR}) {
    const std::filesystem::path candidate = folder / name;
    if (std::filesystem::exists(candidate, error)) {
      return candidate.lexically_normal().string();
    }
  }
  return {};
}

// The file a name stands for, where it can be known before loading.
std::string FileToOpen(const std::string& name) {
  return name.find('/') != std::string::npos ? name : BesideProgram(name);
}

void* OpenLibrary(const std::string& name) {
  const std::string beside = BesideProgram(name);
  return dlopen(beside.empty() ? name.c_str() : beside.c_str(),
                RTLD_NOW | RTLD_LOCAL);
}
void* Symbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseLibrary(void* handle) { dlclose(handle); }
std::string LastLoaderError() {
  const char* error = dlerror();
  return error == nullptr ? std::string() : std::string(error);
}
std::string OpenedPath(void* handle, const std::string& fallback) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, static_cast<void*>(&map)) == 0 &&
      map != nullptr && map->l_name != nullptr && map->l_name[0] != '\0') {
    return map->l_name;
  }
  return fallback;
}
#endif

// The first bytes of the file `path` names, enough for its header; empty
// when it cannot be read.
std::string FileHeader(const std::string& path) {
  constexpr std::size_t kHeaderBytes = 4096;
#if defined(_WIN32)
  std::optional<std::wstring> wide = platform::WideFromUtf8(path);
  if (!wide) return {};
  std::ifstream file(std::filesystem::path(*wide), std::ios::binary);
#else
  std::ifstream file(path, std::ios::binary);
#endif
  std::string header(kHeaderBytes, '\0');
  file.read(header.data(), static_cast<std::streamsize>(header.size()));
  header.resize(static_cast<std::size_t>(file.gcount()));
  return header;
}

// The start of a library file of this system's own format: another
// system's library is not of the other word size, just foreign.
#if defined(_WIN32)
constexpr std::string_view kNativeMagic = "MZ";
#else
constexpr std::string_view kNativeMagic =
    "\x7F"
    "ELF";
#endif

std::uint32_t LittleEndian(std::string_view bytes, std::size_t at,
                           std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = width; i > 0; --i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i - 1]);
  }
  return value;
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

}  // namespace

std::string DefaultLibraryName() {
#if defined(_WIN32)
  return "Quabel.DLL";
#else
  return "libQuabel.so";
#endif
}

std::optional<int> LibraryBits(std::string_view header) {
  if (header.size() > 4 && header.starts_with("\x7F"
                                              "ELF")) {
    switch (header[4]) {
      case 1:
        return 32;
      case 2:
        return 64;
      default:
        return std::nullopt;
    }
  }
  constexpr std::size_t kPeOffsetAt = 0x3C;
  if (header.size() < kPeOffsetAt + 4 || !header.starts_with("MZ")) {
    return std::nullopt;
  }
  const std::size_t pe = LittleEndian(header, kPeOffsetAt, 4);
  if (pe > header.size() - 6 ||
      header.substr(pe, 4) != std::string_view("PE\0\0", 4)) {
    return std::nullopt;
  }
  switch (LittleEndian(header, pe + 4, 2)) {
    case 0x014C:  // i386
      return 32;
    case 0x8664:  // x86-64
    case 0xAA64:  // ARM64
      return 64;
    default:
      return std::nullopt;
  }
}

std::string LoadError::Message() const {
  if (library_bits && *library_bits != ProgramBits()) {
    const std::string theirs = std::to_string(*library_bits);
    const std::string ours = std::to_string(ProgramBits());
    return "门锁接口库 " + library + " 是" + theirs + "位的，本程序是" + ours +
           "位的，需要" + ours + "位的门锁接口库\nThe lock-card library " +
           library + " is a " + theirs + "-bit library; this program is " +
           ours + "-bit and needs a " + ours + "-bit one";
  }
  if (missing_functions.empty()) {
    return "无法加载门锁接口库 " + library +
           (detail.empty() ? std::string() : "：" + detail) +
           "\nCannot load the lock-card library " + library +
           (detail.empty() ? std::string() : ": " + detail);
  }
  const std::string names = Joined(missing_functions);
  return "门锁接口库 " + library + " 缺少函数：" + names +
         "\nThe lock-card library " + library + " has no function" +
         (missing_functions.size() > 1 ? "s " : " ") + names;
}

LoadedLibrary::LoadedLibrary(void* handle, CardLibraryTable table,
                             std::string path)
    : handle_(handle), table_(table), path_(std::move(path)) {}

LoadedLibrary::~LoadedLibrary() { CloseLibrary(handle_); }

void* LoadedLibrary::FindSymbol(const char* name) const {
  return Symbol(handle_, name);
}

LoadResult LoadCardLibrary(const std::string& name) {
  void* handle = OpenLibrary(name);
  if (handle == nullptr) {
    LoadError error{name, {}, LastLoaderError(), std::nullopt};
    // The system's words for a library of the other word size ("wrong ELF
    // class", "not a valid Win32 application") do not say so plainly.
    const std::string file = FileToOpen(name);
    const std::string header = file.empty() ? std::string() : FileHeader(file);
    if (header.starts_with(kNativeMagic)) {
      error.library_bits = LibraryBits(header);
    }
    return {nullptr, std::move(error)};
  }
  const std::string path = OpenedPath(handle, name);
  std::unique_ptr<LoadedLibrary> library(
      new LoadedLibrary(handle, CardLibraryTable{}, path));
  std::vector<std::string> missing =
      BindAll(library->table_,
              [&](const char* symbol) { return Symbol(handle, symbol); });
  // A function a maker's library may lack stays unbound; its button or
  // command says so when used.
  std::erase_if(missing, [](const std::string& function) {
    const std::optional<quabel::FunctionId> id = quabel::FindFunction(function);
    return id && !quabel::Describe(*id).required();
  });
  if (!missing.empty()) {
    return {nullptr, LoadError{path, std::move(missing), "", std::nullopt}};
  }
  return {std::move(library), std::nullopt};
}

}  // namespace cardlib
