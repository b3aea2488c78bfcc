/*
 * Checks how the program's arguments are split into an action, a library path and the arguments
 * left for the toolkit. A table row becomes an argument array like the one main() gets, is parsed,
 * and is compared with the result; the action a row expects decides whether its error or its
 * remaining arguments are looked at. The parsed line points into the strings the test owns, so
 * those must live as long as it does. Plain tests below cover the program's name taken from a
 * path, and the usage, version and unknown-argument texts.
 */
#include "options/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace options {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// A bare file name is made a path in the current folder, the system's way.
#if defined(_WIN32)
constexpr char kHere[] = ".\\";
// A drive names a folder: the current one of drive D.
constexpr char kOnDriveD[] = "D:Quabel.DLL";
#else
// dlopen() looks for a name without a slash in the library search path, but opens one with a slash
// as a path.
constexpr char kHere[] = "./";
// Here "D:" is just the start of a file name, so this counts as a bare name and gets "./" in
// front.
constexpr char kOnDriveD[] = "./D:Quabel.DLL";
#endif

// The test compares library whatever the action, but rest only for kRun and error only for kError;
// a value put there in other rows goes unchecked.
struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;  // after the program's own name
  Action action;
  std::string library;
  std::vector<std::string> rest;  // after the program's own name
  std::string error;              // a part of the message, with kError
};

// GoogleTest prints the parameter with this when a case fails; without it the struct would appear
// as raw bytes.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) {
  return out << c.name;
}

class ParseCommandLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCommandLineTest, ReadsOursAndHandsOnTheRest) {
  const ParseCase& c = GetParam();
  // Filled completely before any pointer is taken: a later insertion could move the strings and
  // leave argv dangling.
  std::vector<std::string> storage = {"/usr/bin/lockcard-demo"};
  storage.insert(storage.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  // The null is not counted in the argc passed below: "--library" with a path makes three strings,
  // but four entries in argv.
  argv.push_back(nullptr);

  const CommandLine line =
      ParseCommandLine(static_cast<int>(storage.size()), argv.data());

  EXPECT_EQ(line.action, c.action);
  // Checked for errors too: when --library is given twice, the first path, "/a.so", stays in the
  // result.
  EXPECT_EQ(line.library, c.library);
  if (c.action == Action::kError) {
    // Matching parts leaves the rest of the wording free to change.
    EXPECT_THAT(line.error, HasSubstr(c.error));
    EXPECT_THAT(line.error, HasSubstr("lockcard-demo: "));
  } else {
    EXPECT_EQ(line.error, "");
  }
  if (c.action == Action::kRun) {
    // The toolkit sees the program's name, the rest in order, and the
    // terminating null pointer, and the very same strings as main() got.
    ASSERT_EQ(line.rest.size(), c.rest.size() + 2);
    // The size assertion must come first, since front(), back() and the range below need at least
    // the name and the null. The name is compared by address, the arguments between only by their
    // text.
    EXPECT_EQ(line.rest.front(), argv[0]);
    EXPECT_EQ(line.rest.back(), nullptr);
    const std::vector<std::string> rest(line.rest.begin() + 1,
                                        line.rest.end() - 1);
    EXPECT_THAT(rest, ElementsAreArray(c.rest));
  }
}

// "libQuabel.so" gets the current folder in front, while "maker/libQuabel.so" already has a
// separator and is kept. A misspelt option is no error to the parser: it is handed on with its
// value. "--library" without a path is an error alone, but not after "--help", which settles the
// action first.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseCommandLineTest,
    ::testing::Values(
        ParseCase{"nothing", {}, Action::kRun, "", {}, ""},
        ParseCase{"library_path",
                  {"--library", "/opt/maker/libQuabel.so"},
                  Action::kRun,
                  "/opt/maker/libQuabel.so",
                  {},
                  ""},
        ParseCase{"library_with_equals",
                  {"--library=/opt/maker/libQuabel.so"},
                  Action::kRun,
                  "/opt/maker/libQuabel.so",
                  {},
                  ""},
        ParseCase{"bare_name_is_a_file_here",
                  {"--library", "libQuabel.so"},
                  Action::kRun,
                  std::string(kHere) + "libQuabel.so",
                  {},
                  ""},
        ParseCase{"drive_relative_path",
                  {"--library", "D:Quabel.DLL"},
                  Action::kRun,
                  kOnDriveD,
                  {},
                  ""},
        ParseCase{"relative_path_kept",
                  {"--library", "maker/libQuabel.so"},
                  Action::kRun,
                  "maker/libQuabel.so",
                  {},
                  ""},
        ParseCase{"qt_options_handed_on",
                  {"-platform", "xcb", "--library", "/x/libQuabel.so", "-style",
                   "Fusion"},
                  Action::kRun,
                  "/x/libQuabel.so",
                  {"-platform", "xcb", "-style", "Fusion"},
                  ""},
        ParseCase{"unknown_handed_on",
                  {"--libary", "x"},
                  Action::kRun,
                  "",
                  {"--libary", "x"},
                  ""},
        ParseCase{"help", {"--help"}, Action::kHelp, "", {}, ""},
        ParseCase{"short_help", {"-h"}, Action::kHelp, "", {}, ""},
        ParseCase{"version", {"--version"}, Action::kVersion, "", {}, ""},
        ParseCase{"help_wins_over_what_follows",
                  {"--help", "--library"},
                  Action::kHelp,
                  "",
                  {},
                  ""},
        ParseCase{"library_without_path",
                  {"--library"},
                  Action::kError,
                  "",
                  {},
                  "--library needs the path of a library"},
        ParseCase{"library_with_empty_path",
                  {"--library="},
                  Action::kError,
                  "",
                  {},
                  "--library needs the path of a library"},
        ParseCase{"library_twice",
                  {"--library", "/a.so", "--library", "/b.so"},
                  Action::kError,
                  "/a.so",
                  {},
                  "--library is given more than once"}),
    [](const ::testing::TestParamInfo<ParseCase>& info) {
      // These names must be unique and hold only ASCII letters, digits and underscores; GoogleTest
      // refuses others.
      return std::string(info.param.name);
    });

// Slash and backslash both end a folder on every platform, as no row here is conditional. An
// extension is kept, and a null path, which an empty argv would give, yields the fixed name.
TEST(ProgramNameTest, DropsTheFolder) {
  EXPECT_EQ(ProgramName("/usr/bin/lockcard-demo"), "lockcard-demo");
  EXPECT_EQ(ProgramName("build/bin/lockcard_demo"), "lockcard_demo");
  EXPECT_EQ(ProgramName("C:\\demo\\lockcard_demo.exe"), "lockcard_demo.exe");
  EXPECT_EQ(ProgramName("lockcard-demo"), "lockcard-demo");
  EXPECT_EQ(ProgramName(nullptr), "lockcard-demo");
}

TEST(TextsTest, NameTheProgramAndTheOptions) {
  const std::string usage = UsageText("lockcard-demo");
  EXPECT_THAT(usage, HasSubstr("Usage: lockcard-demo [--library PATH]"));
  EXPECT_THAT(usage, HasSubstr("--help"));
  EXPECT_THAT(usage, HasSubstr("--version"));
  // LOCKCARD_VERSION has to be a string literal, because the compiler joins it to its neighbours.
  EXPECT_EQ(VersionText("lockcard-demo"),
            "lockcard-demo " LOCKCARD_VERSION "\n");
  EXPECT_EQ(UnknownArgumentText("lockcard-demo", "--libary"),
            "lockcard-demo: unknown argument '--libary'; see lockcard-demo "
            "--help");
}

}  // namespace
}  // namespace options
