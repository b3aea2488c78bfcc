// The built spy in front of the faulty library, every fault through all
// nine functions: the caller gets byte for byte what the library gave, the
// library gets byte for byte what the caller passed, and the log says what
// was passed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "cardlib/library_loader.h"
#include "tests/cli/json_checker.h"
#include "tests/faulty/faulty_library.h"
#include "tests/fixtures/build_paths.h"
#include "trace/json_writer.h"

namespace {

using quabel::FunctionId;

void SetEnvironment(const char* name, const std::string& value) {
#if defined(_WIN32)
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

// Texts a caller might pass, bytes that are no GB2312 included.
std::string SampleText(std::string_view name) {
  if (name == "cardHexStr") return "A501\xFF\x80\xB0Z";
  if (name == "LockNo") return "0102\xC4\xA3";
  return std::string(name) + "\x01\xFE";
}

// One call's arguments, each output in storage of its own. An output is
// exactly its documented size, so a read past it is caught by the address
// sanitizer, except where the library is to write past it.
class CallArguments {
 public:
  CallArguments(FunctionId function, bool room_behind) {
    int number = -3;
    for (const quabel::Argument& argument :
         quabel::Describe(function).arguments) {
      if (argument.kind == quabel::ArgumentKind::kNumber) {
        numbers_.push_back(number);
        raw_.push_back(quabel::Raw(number));
        number = number * -7 + 1;
      } else if (argument.kind == quabel::ArgumentKind::kText) {
        texts_.push_back(
            std::make_unique<std::string>(SampleText(argument.name)));
        raw_.push_back(quabel::Raw(texts_.back()->c_str()));
      } else {
        const std::size_t size =
            argument.size + (room_behind ? FAULTY_QUABEL_OVERRUN_BYTES : 0);
        // Not zeros: what the library leaves alone must come back too.
        outputs_.emplace_back(size, '\x5A');
        raw_.push_back(quabel::Raw(outputs_.back().data()));
      }
    }
  }

  std::span<const quabel::RawArgument> raw() const { return raw_; }
  const std::vector<std::vector<char>>& outputs() const { return outputs_; }
  const std::vector<int>& numbers() const { return numbers_; }
  std::vector<std::string> texts() const {
    std::vector<std::string> copies;
    for (const auto& text : texts_) copies.push_back(*text);
    return copies;
  }

 private:
  std::vector<int> numbers_;
  std::vector<std::unique_ptr<std::string>> texts_;
  std::vector<std::vector<char>> outputs_;
  std::vector<quabel::RawArgument> raw_;
};

// One log for the process: the spy reads its settings once, on its first
// call.
const std::filesystem::path& LogPath() {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("spy-faulty-" + std::to_string(std::random_device()()) + ".jsonl");
  return path;
}

std::string LastLine(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::string last;
  for (std::string line; std::getline(file, line);) last = line;
  return last;
}

struct Fault {
  const char* name;
  int fault;
  int status;

  friend void PrintTo(const Fault& fault, std::ostream* out) {
    *out << fault.name;
  }
};

class SpyFaultyTest : public testing::TestWithParam<Fault> {
 protected:
  static void SetUpTestSuite() {
    SetEnvironment("QUABEL_SPY_TARGET", build_paths::kFaultyLibrary);
    SetEnvironment("QUABEL_SPY_LOG", LogPath().string());
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove(LogPath(), ignored);
  }

  void SetUp() override {
    faulty_ = cardlib::LoadCardLibrary(build_paths::kFaultyLibrary).library;
    spy_ = cardlib::LoadCardLibrary(build_paths::kSpyLibrary).library;
    ASSERT_TRUE(faulty_ && spy_);
    set_fault_ = reinterpret_cast<FaultyQuabel_SetFault_fn>(
        faulty_->FindSymbol("FaultyQuabel_SetFault"));
    last_card_data_ = reinterpret_cast<FaultyQuabel_LastCardData_fn>(
        faulty_->FindSymbol("FaultyQuabel_LastCardData"));
    ASSERT_TRUE(set_fault_ && last_card_data_);
  }

  std::string LastCardData() const {
    std::string text(512, '\0');
    text.resize(static_cast<std::size_t>(
        last_card_data_(text.data(), static_cast<int>(text.size()))));
    return text;
  }

  std::unique_ptr<cardlib::LoadedLibrary> faulty_;
  std::unique_ptr<cardlib::LoadedLibrary> spy_;
  FaultyQuabel_SetFault_fn set_fault_ = nullptr;
  FaultyQuabel_LastCardData_fn last_card_data_ = nullptr;
};

TEST_P(SpyFaultyTest, NothingChangesOnTheWayAndTheLogSaysWhatWasPassed) {
  const Fault& fault = GetParam();
  const bool room_behind = fault.fault == FAULTY_QUABEL_OVERRUN;
  for (const quabel::Function& function : quabel::kFunctions) {
    SCOPED_TRACE(function.name);
    set_fault_(fault.fault, fault.status);
    CallArguments direct(function.id, room_behind);
    const int direct_status =
        cardlib::CallTable(faulty_->table(), function.id, direct.raw());
    const std::string direct_card_data = LastCardData();

    set_fault_(fault.fault, fault.status);
    CallArguments through(function.id, room_behind);
    const int spy_status =
        cardlib::CallTable(spy_->table(), function.id, through.raw());

    EXPECT_EQ(spy_status, direct_status);
    EXPECT_EQ(through.outputs(), direct.outputs());
    EXPECT_EQ(LastCardData(), direct_card_data);

    const std::string line = LastLine(LogPath());
    EXPECT_TRUE(json_checker::Checker(line).Document()) << line;
    EXPECT_NE(line.find("\"function\":\"" + std::string(function.name) + "\""),
              std::string::npos)
        << line;
    EXPECT_NE(line.find("\"status\":" + std::to_string(spy_status) + ","),
              std::string::npos)
        << line;
    std::size_t number = 0;
    std::size_t text = 0;
    for (const quabel::Argument& argument : function.arguments) {
      std::string member;
      if (argument.kind == quabel::ArgumentKind::kNumber) {
        member = "\"" + std::string(argument.name) +
                 "\":" + std::to_string(through.numbers()[number++]);
      } else if (argument.kind == quabel::ArgumentKind::kText) {
        member =
            "\"hex\":\"" + trace::CompactHex(through.texts()[text++]) + "\"";
      } else {
        continue;
      }
      EXPECT_NE(line.find(member), std::string::npos) << member << "\n" << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SpyFaultyTest,
    testing::Values(
        Fault{"None", FAULTY_QUABEL_NONE, 0},
        Fault{"Unterminated", FAULTY_QUABEL_UNTERMINATED, 0},
        Fault{"NotGb2312", FAULTY_QUABEL_NOT_GB2312, 0},
        Fault{"TypeFF", FAULTY_QUABEL_TYPE_FF, 0},
        Fault{"TypeLowerA", FAULTY_QUABEL_TYPE_LOWER_A, 0},
        Fault{"StatusEverywhere", FAULTY_QUABEL_STATUS_EVERYWHERE, -77},
        Fault{"StatusAfterRead", FAULTY_QUABEL_STATUS_AFTER_READ, 9},
        Fault{"JunkCard", FAULTY_QUABEL_JUNK_CARD, 0},
        Fault{"Overrun", FAULTY_QUABEL_OVERRUN, 0}),
    [](const testing::TestParamInfo<Fault>& info) {
      return std::string(info.param.name);
    });

}  // namespace
