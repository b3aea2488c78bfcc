#include "cardlib/library_loader.h"

#include <string>
#include <string_view>
#include <utility>

#if defined(_WIN32)
#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/wide_text.h"
#else
#include <dlfcn.h>
#include <link.h>

#include <filesystem>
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

void* OpenLibrary(const std::string& name) {
  std::optional<std::wstring> wide = platform::WideFromUtf8(name);
  if (!wide) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return nullptr;
  }
  if (name.find_first_of("/\\:") != std::string::npos) {
    std::replace(wide->begin(), wide->end(), L'/', L'\\');
    return reinterpret_cast<void*>(LoadLibraryW(wide->c_str()));
  }
  // A bare name is looked for beside the program first, whatever the
  // system's search order says, then through that search.
  const std::wstring program = ModulePath(nullptr);
  const std::size_t folder_end = program.find_last_of(L"\\/");
  if (folder_end != std::wstring::npos) {
    const std::wstring beside = program.substr(0, folder_end + 1) + *wide;
    if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES) {
      return reinterpret_cast<void*>(LoadLibraryExW(
          beside.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    }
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
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr &&
      map->l_name != nullptr && map->l_name[0] != '\0') {
    return map->l_name;
  }
  return fallback;
}
#endif

// Function pointers of different types cannot be assigned from void* without
// a cast; this keeps that cast in one place.
template <typename Fn>
bool Bind(void* handle, std::string_view name, Fn& slot) {
  void* symbol = Symbol(handle, std::string(name).c_str());
  slot = reinterpret_cast<Fn>(symbol);
  return symbol != nullptr;
}

}  // namespace

std::string DefaultLibraryName() {
#if defined(_WIN32)
  return "Quabel.DLL";
#else
  return "libQuabel.so";
#endif
}

std::string LoadError::Message() const {
  if (missing_function.empty()) {
    return "Cannot load the lock-card library " + library +
           (detail.empty() ? std::string() : ": " + detail);
  }
  return "The lock-card library " + library + " has no function " +
         missing_function;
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
    return {nullptr, LoadError{name, "", LastLoaderError()}};
  }
  const std::string path = OpenedPath(handle, name);
  CardLibraryTable table;
  std::string missing;
  const bool all = BindEach(table, [&](std::string_view function, auto& slot) {
    if (Bind(handle, function, slot)) return true;
    missing = function;
    return false;
  });
  if (!all) {
    CloseLibrary(handle);
    return {nullptr, LoadError{path, missing, ""}};
  }
  return {
      std::unique_ptr<LoadedLibrary>(new LoadedLibrary(handle, table, path)),
      std::nullopt};
}

}  // namespace cardlib
