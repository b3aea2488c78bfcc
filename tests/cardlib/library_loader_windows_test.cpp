// What only the Windows loader does: find a bare name beside the program,
// and keep paths whole whatever the ANSI code page.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "cardlib/library_loader.h"
#include "tests/fixtures/build_paths.h"

namespace cardlib {
namespace {

std::filesystem::path ProgramFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The simulated encoder's Quabel.DLL is built beside the test program.
TEST(WindowsLoaderTest, FindsABareNameBesideTheProgram) {
  LoadResult result = LoadCardLibrary("Quabel.DLL");
  ASSERT_TRUE(result.library) << result.error->Message();
  std::error_code error;
  EXPECT_TRUE(std::filesystem::equivalent(
      std::filesystem::path(std::u8string(result.library->path().begin(),
                                          result.library->path().end())),
      ProgramFolder() / "Quabel.DLL", error))
      << result.library->path();
}

// A folder name outside the ANSI code page: the path goes in and comes back
// as UTF-8, unharmed.
TEST(WindowsLoaderTest, KeepsAChinesePathWhole) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      std::filesystem::path(
          u8"门锁卡 测试" + std::u8string(u8"_") +
          std::u8string(reinterpret_cast<const char8_t*>(
              std::to_string(GetCurrentProcessId()).c_str())));
  std::filesystem::create_directories(folder);
  const std::filesystem::path copy = folder / u8"发卡器.dll";
  std::filesystem::copy_file(build_paths::kTestDoubleComplete, copy,
                             std::filesystem::copy_options::overwrite_existing);
  {
    LoadResult result = LoadCardLibrary(Utf8(copy));
    ASSERT_TRUE(result.library) << result.error->Message();
    EXPECT_NE(result.library->path().find("门锁卡 测试"), std::string::npos)
        << result.library->path();
    EXPECT_NE(result.library->path().find("发卡器.dll"), std::string::npos)
        << result.library->path();
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

TEST(WindowsLoaderTest, NamesAMissingLibraryWithTheSystemsWords) {
  LoadResult result = LoadCardLibrary("QuabelNowhere.DLL");
  ASSERT_TRUE(result.error);
  EXPECT_TRUE(result.error->missing_functions.empty());
  EXPECT_NE(result.error->Message().find("QuabelNowhere.DLL"),
            std::string::npos);
  EXPECT_NE(result.error->detail.find("system error 126"), std::string::npos)
      << result.error->detail;
}

}  // namespace
}  // namespace cardlib
