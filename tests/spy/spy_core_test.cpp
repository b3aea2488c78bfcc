// The spy's parts in process: what a record reads from a call, how records
// reach their sinks, and what the forwarder does with a target it cannot
// use.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "abi/quabel_spy.h"
#include "cardlib/library_loader.h"
#include "spy/forwarder.h"
#include "spy/process.h"
#include "spy/record.h"
#include "spy/sinks.h"
#include "tests/cli/json_checker.h"
#include "tests/fixtures/build_paths.h"

namespace {

using quabel::FunctionId;
using quabel::Raw;

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// A folder of the test's own, gone when it ends.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("spy-test-" + name + "-" + std::to_string(spy::ProcessId()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

TEST(SpyRecordTest, ReadsAnUnterminatedOutputOnlyWithinItsSize) {
  // Exactly the buffer's size on the heap: reading one byte further is
  // caught by the address sanitizer.
  auto lock_no = std::make_unique<char[]>(QUABEL_SHORT_BUFFER_SIZE);
  std::fill_n(lock_no.get(), QUABEL_SHORT_BUFFER_SIZE, 'L');
  const std::array raw = {Raw(7), Raw("card"), Raw(lock_no.get())};
  cardlib::CallRecord record =
      spy::RecordInputs(FunctionId::GetGuestLockNoByCardDataStr, raw);
  spy::RecordOutputs(record, FunctionId::GetGuestLockNoByCardDataStr, raw, 0);

  ASSERT_EQ(record.outputs.size(), 1u);
  EXPECT_EQ(record.outputs[0].bytes,
            std::string(QUABEL_SHORT_BUFFER_SIZE, 'L'));
  EXPECT_FALSE(record.outputs[0].terminated);
  ASSERT_EQ(record.arguments.size(), 2u);
  EXPECT_EQ(record.arguments[0].number, 7);
  EXPECT_EQ(record.arguments[1].bytes, "card");
}

TEST(SpyRecordTest, KeepsACodeByteAndNullPointersAsTheyCame) {
  char code = '\0';
  const std::array raw = {Raw(static_cast<const char*>(nullptr)), Raw(&code)};
  cardlib::CallRecord record =
      spy::RecordInputs(FunctionId::GetCardTypeByCardDataStr, raw);
  spy::RecordOutputs(record, FunctionId::GetCardTypeByCardDataStr, raw, 1);
  EXPECT_EQ(record.arguments[0].bytes, "");
  EXPECT_EQ(record.outputs[0].bytes, std::string(1, '\0'));
  EXPECT_EQ(record.status, 1);

  const std::array no_buffer = {Raw(static_cast<char*>(nullptr))};
  cardlib::CallRecord version =
      spy::RecordInputs(FunctionId::GetDLLVersion, no_buffer);
  spy::RecordOutputs(version, FunctionId::GetDLLVersion, no_buffer, -12);
  EXPECT_EQ(version.outputs[0].bytes, "");
}

TEST(SpyRecordTest, JsonLineHoldsTheCallAndTheSpysFields) {
  spy::SpyRecord record;
  record.sequence = 3;
  record.process_id = 41;
  record.thread_id = 42;
  record.program = "desk";
  record.start = {2026, 12, 15, 9, 15, 42, 7};
  record.call =
      cardlib::CallRecord{"GetDLLVersion",
                          {},
                          {cardlib::TracedText("version", "\xFF\x80")},
                          0,
                          true};
  record.meaning = "Success";
  record.trace = "first\n    second \"quoted\"";
  record.library = "/opt/maker/libQuabel.so";

  const std::string line = spy::RecordAsJsonLine(record, 5);
  ASSERT_TRUE(line.ends_with("\n"));
  EXPECT_TRUE(json_checker::Checker(line).Document()) << line;
  for (const char* member :
       {R"("seq":3,"pid":41,"tid":42,"program":"desk")",
        R"("start":"2026-12-15T09:15:42.007")",
        R"("library":"/opt/maker/libQuabel.so","forwarded":true,)",
        R"("function":"GetDLLVersion")", R"("hex":"FF80")",
        R"("trace":["first","    second \"quoted\""],"dropped":5})"}) {
    EXPECT_NE(line.find(member), std::string::npos) << member << "\n" << line;
  }
}

TEST(SpyLogPathTest, PutsTheProcessIdForEachMark) {
  const struct {
    const char* pattern;
    const char* path;
  } cases[] = {
      {"/tmp/spy.jsonl", "/tmp/spy.jsonl"},
      {"/tmp/spy-%p.jsonl", "/tmp/spy-4711.jsonl"},
      {"%p/%p", "4711/4711"},
      {"/tmp/100%", "/tmp/100%"},
      {"%%p", "%4711"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(spy::LogPath(c.pattern, 4711), c.path) << c.pattern;
  }
}

// Refuses as many records as it is told to, then takes the rest.
class ReluctantSink : public spy::RecordSink {
 public:
  ReluctantSink(int refusals, std::vector<std::uint64_t>& dropped_seen)
      : refusals_(refusals), dropped_seen_(dropped_seen) {}
  bool Take(const spy::SpyRecord&, std::uint64_t dropped) override {
    if (refusals_ > 0) {
      --refusals_;
      return false;
    }
    dropped_seen_.push_back(dropped);
    return true;
  }

 private:
  int refusals_;
  std::vector<std::uint64_t>& dropped_seen_;
};

TEST(SpyRecorderTest, CountsDroppedRecordsInTheNextThatGetsThrough) {
  std::vector<std::uint64_t> slow_seen;
  std::vector<std::uint64_t> ready_seen;
  spy::Recorder recorder;
  EXPECT_TRUE(recorder.empty());
  recorder.Add(std::make_unique<ReluctantSink>(3, slow_seen));
  recorder.Add(std::make_unique<ReluctantSink>(0, ready_seen));
  for (int i = 0; i < 5; ++i) recorder.Offer(spy::SpyRecord{});
  EXPECT_EQ(slow_seen, (std::vector<std::uint64_t>{3, 0}));
  EXPECT_EQ(ready_seen, (std::vector<std::uint64_t>(5, 0)));
}

// Zero-filled outputs for a call of `function` with numbers and texts of
// its own: enough to see that nothing reaches a target.
struct SampleCall {
  explicit SampleCall(FunctionId function) {
    for (const quabel::Argument& argument :
         quabel::Describe(function).arguments) {
      if (argument.kind == quabel::ArgumentKind::kNumber) {
        raw.push_back(Raw(1));
      } else if (argument.kind == quabel::ArgumentKind::kText) {
        raw.push_back(Raw("0102"));
      } else {
        outputs.emplace_back(argument.size, '\0');
        raw.push_back(Raw(outputs.back().data()));
      }
    }
  }
  bool OutputsUntouched() const {
    for (const std::string& output : outputs) {
      if (output.find_first_not_of('\0') != std::string::npos) return false;
    }
    return true;
  }

  std::vector<std::string> outputs;
  std::vector<quabel::RawArgument> raw;
};

struct UnusableTarget {
  const char* name;
  std::string target;
  const char* reason;  // in the failure's words

  friend void PrintTo(const UnusableTarget& target, std::ostream* out) {
    *out << target.name;
  }
};

class SpyUnusableTargetTest : public testing::TestWithParam<UnusableTarget> {};

TEST_P(SpyUnusableTargetTest, EveryCallReturnsTheSpysStatusAndIsRecorded) {
  const UnusableTarget& unusable = GetParam();
  // The spy's own exports, as if it were the library named: a simulated
  // encoder loaded here first stands for the spy itself.
  cardlib::LoadResult self =
      cardlib::LoadCardLibrary(build_paths::kSimulatedEncoder);
  ASSERT_TRUE(self.library);
  ScratchFolder scratch(unusable.name);
  const spy::Settings settings{unusable.target,
                               (scratch.path() / "log-%p.jsonl").string(),
                               std::nullopt};

  testing::internal::CaptureStderr();
  spy::Forwarder forwarder(self.library->table(), settings);
  const std::string complaint = testing::internal::GetCapturedStderr();
  EXPECT_NE(forwarder.failure().find(unusable.reason), std::string::npos)
      << forwarder.failure();
  EXPECT_NE(complaint.find(forwarder.failure()), std::string::npos);
  EXPECT_NE(complaint.find("-100"), std::string::npos) << complaint;

  testing::internal::CaptureStderr();
  for (const quabel::Function& function : quabel::kFunctions) {
    SampleCall call(function.id);
    EXPECT_EQ(forwarder.Forward(function.id, call.raw), QUABEL_SPY_NO_TARGET)
        << function.name;
    EXPECT_TRUE(call.OutputsUntouched()) << function.name;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once only";

  const std::vector<std::string> lines = ReadLines(
      scratch.path() / ("log-" + std::to_string(spy::ProcessId()) + ".jsonl"));
  ASSERT_EQ(lines.size(), quabel::kFunctionCount);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(json_checker::Checker(lines[i]).Document()) << lines[i];
    EXPECT_NE(lines[i].find(R"("forwarded":false)"), std::string::npos);
    EXPECT_NE(lines[i].find(
                  R"("status":-100,"meaning":"The spy has no target library)"),
              std::string::npos)
        << lines[i];
    EXPECT_EQ(lines[i].find("spyError") != std::string::npos, i == 0)
        << lines[i];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SpyUnusableTargetTest,
    testing::Values(UnusableTarget{"Missing",
                                   std::string(build_paths::kSpyTestFolder) +
                                       "/no-such-library.so",
                                   "no-such-library"},
                    UnusableTarget{"LacksAFunction",
                                   build_paths::kTestDoubleWithoutETime,
                                   "GetGuestETimeByCardDataStr"},
                    UnusableTarget{"TheSpyItself",
                                   build_paths::kSimulatedEncoder,
                                   "the spy itself"}),
    [](const testing::TestParamInfo<UnusableTarget>& info) {
      return std::string(info.param.name);
    });

TEST(SpyForwarderTest, PassesTheTargetsAnswerAndNamesItsMeaning) {
  cardlib::LoadResult direct =
      cardlib::LoadCardLibrary(build_paths::kSimulatedEncoder);
  ASSERT_TRUE(direct.library);
  ScratchFolder scratch("simulator");
  const std::filesystem::path log = scratch.path() / "calls.jsonl";
  spy::Forwarder forwarder(
      cardlib::CardLibraryTable{},
      {build_paths::kSimulatedEncoder, log.string(), std::nullopt});
  ASSERT_EQ(forwarder.failure(), "");

  SampleCall through(FunctionId::GetDLLVersion);
  SampleCall plain(FunctionId::GetDLLVersion);
  EXPECT_EQ(forwarder.Forward(FunctionId::GetDLLVersion, through.raw),
            direct.library->table().GetDLLVersion(plain.outputs[0].data()));
  EXPECT_EQ(through.outputs, plain.outputs);
  // Not opened: the simulator answers -1 and names it.
  SampleCall beep(FunctionId::Buzzer);
  EXPECT_EQ(forwarder.Forward(FunctionId::Buzzer, beep.raw), -1);

  const std::vector<std::string> lines = ReadLines(log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(R"("seq":1,)"), std::string::npos);
  EXPECT_NE(lines[0].find(R"("function":"GetDLLVersion")"), std::string::npos);
  EXPECT_NE(lines[1].find(R"("seq":2,)"), std::string::npos);
  EXPECT_NE(lines[1].find(R"("args":{"port":1,"duration":1})"),
            std::string::npos)
      << lines[1];
  EXPECT_NE(lines[1].find("Buzzer = -1  (Port not open"), std::string::npos)
      << lines[1];
}

}  // namespace
