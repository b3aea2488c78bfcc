/*
 * Loads a library through LoadLibraryOrReport and checks that a failure is reported exactly once
 * in an error box, or on standard error when there is no box. The rows name two libraries from the
 * build and one path to no file. The recording box writes what it is asked to show into an event
 * log, which the checks then read. ReportStartFailure is tested alone with the same kind of log.
 */
#include "options/program_start.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "form/application.h"
#include "tests/fixtures/build_paths.h"
#include "tests/fixtures/recording_ui.h"

namespace options {
namespace {

using ::testing::HasSubstr;

// A full path to no file: the same before and after the loader makes it
// absolute.
#if defined(_WIN32)
constexpr char kMissingLibrary[] = "C:\\nonexistent\\Quabel.DLL";
#else
constexpr char kMissingLibrary[] = "/nonexistent/libQuabel.so";
#endif

struct LoadCase {
  const char* name;
  std::string library;  // as --library names it
  bool loads;
  std::string told;  // a part of the report, when it does not load
};

std::ostream& operator<<(std::ostream& out, const LoadCase& c) {
  return out << c.name;
}

class LoadLibraryOrReportTest : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadLibraryOrReportTest, LoadsTheNamedLibraryOrSaysWhyNot) {
  const LoadCase& c = GetParam();
  CommandLine line;
  line.library = c.library;
  fakes::EventLog log;
  fakes::RecordingReportBox reports(log);

  const auto loaded = LoadLibraryOrReport(line, &reports);

  EXPECT_EQ(loaded != nullptr, c.loads);
  // A successful load must stay silent. The checks after the return apply only to failures.
  if (c.loads) {
    EXPECT_TRUE(log.reports.empty());
    return;
  }
  // An assertion, because the lines below index the first report.
  ASSERT_EQ(log.reports.size(), 1u);
  EXPECT_THAT(log.reports[0].text, HasSubstr(c.told));
  EXPECT_EQ(log.reports[0].caption, form::kApplicationTitle);
  EXPECT_EQ(log.reports[0].icon, platform::ReportIcon::kError);
  // Where no box can be shown, standard error alone says it.
  testing::internal::CaptureStderr();
  // The load has to run between the start of the capture and GetCapturedStderr, which ends it and
  // returns the text.
  EXPECT_EQ(LoadLibraryOrReport(line, nullptr), nullptr);
  EXPECT_THAT(testing::internal::GetCapturedStderr(), HasSubstr(c.told));
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, LoadLibraryOrReportTest,
    ::testing::Values(
        LoadCase{"complete", build_paths::kTestDoubleComplete, true, ""},
        LoadCase{"lacks_a_function", build_paths::kTestDoubleWithoutETime,
                 false, "has no function GetGuestETimeByCardDataStr"},
        LoadCase{"missing", kMissingLibrary, false,
                 std::string("Cannot load the lock-card library ") +
                     kMissingLibrary}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
      return std::string(info.param.name);
    });

TEST(ReportStartFailureTest, ShowsTheMessageUnderTheApplicationTitle) {
  fakes::EventLog log;
  fakes::RecordingReportBox reports(log);
  ReportStartFailure("lockcard-demo: --library is given more than once",
                     &reports);
  ASSERT_EQ(log.reports.size(), 1u);
  // Compares text, caption and icon at once, so nothing may be added to the message. The outer
  // parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(
      log.reports[0],
      (fakes::Report{"lockcard-demo: --library is given more than once",
                     form::kApplicationTitle, platform::ReportIcon::kError}));
}

}  // namespace
}  // namespace options
