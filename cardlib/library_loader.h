// Opens the lock-card library by its one name and binds its functions, or
// says exactly which required ones are missing.
#ifndef CARDLIB_LIBRARY_LOADER_H_
#define CARDLIB_LIBRARY_LOADER_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cardlib/library_table.h"

namespace cardlib {

// "Quabel.DLL" on Windows, "libQuabel.so" elsewhere.
std::string DefaultLibraryName();

struct LoadError {
  std::string library;  // the name or path asked for, or the file opened
  // Every required function the library lacks, in the library's order;
  // empty when the library itself could not be loaded.
  std::vector<std::string> missing_functions;
  std::string detail;  // the system loader's own words
  // Set when the file is a library for another word size than the
  // program's: 32 or 64.
  std::optional<int> library_bits;

  // Two lines, Chinese then English, naming the library and what is wrong.
  std::string Message() const;
};

// The word size a library file was built for, read from its header (ELF or
// PE); no value for anything else.
std::optional<int> LibraryBits(std::string_view header);
// The program's own word size.
constexpr int ProgramBits() { return static_cast<int>(sizeof(void*) * 8); }

// An opened library with its functions bound (an optional one that it
// lacks left null). Closes it on destruction,
// so it must outlive every use of its table.
class LoadedLibrary {
 public:
  ~LoadedLibrary();
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  const CardLibraryTable& table() const { return table_; }
  // The file the system loader actually opened.
  const std::string& path() const { return path_; }
  // Looks up a further export (the simulated encoder's control functions);
  // nullptr when the library does not have it.
  void* FindSymbol(const char* name) const;

 private:
  friend struct LoadResult LoadCardLibrary(const std::string& name);
  LoadedLibrary(void* handle, CardLibraryTable table, std::string path);

  void* handle_;
  CardLibraryTable table_;
  std::string path_;
};

struct LoadResult {
  std::unique_ptr<LoadedLibrary> library;  // set on success
  std::optional<LoadError> error;          // set on failure
};

// `name` without a slash is searched beside the program first, then (on
// Linux) in the installed package's own library folder, then on the system's
// library path. A name with a slash is opened as that file.
LoadResult LoadCardLibrary(const std::string& name = DefaultLibraryName());

}  // namespace cardlib

#endif  // CARDLIB_LIBRARY_LOADER_H_
