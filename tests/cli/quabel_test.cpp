// quabel from its arguments to its exit status, on the in-process test
// double: what reaches the library, what is printed, and that a mistake
// calls nothing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/program.h"
#include "platform/date_time.h"
#include "platform/local_clock.h"
#include "tests/fixtures/fake_card_library.h"

namespace cli {
namespace {

using quabel::FunctionId;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A call as the library received it.
struct Received {
  std::string function;
  std::vector<int> numbers;
  std::vector<std::string> texts;

  // Lets whole call lists be compared with one EXPECT_EQ, so a missing, extra or reordered call
  // fails as surely as a wrong argument.
  friend bool operator==(const Received&, const Received&) = default;
  friend void PrintTo(const Received& call, std::ostream* os) {
    *os << call.function
        << " numbers:" << ::testing::PrintToString(call.numbers)
        << " texts:" << ::testing::PrintToString(call.texts);
  }
};

// Runs the whole command line in process. Run() hands RunQuabel a System made of callbacks onto
// this fixture's members, so a test sets `fake_`, `script_` or `refusal_` first, then reads
// `out_`, `err_`, `opened_` and Calls() afterwards.
class QuabelTest : public ::testing::Test {
 protected:
  // Only the two output texts start afresh on each run. The fake's calls and `opened_` carry over,
  // so a test that runs twice and wants the second run's calls alone must clear `fake_.calls` in
  // between.
  int Run(std::vector<std::string> args) {
    out_.clear();
    err_.clear();
    const System system{
        [this](const std::string& path) -> std::variant<Library, std::string> {
          // Noted before the refusal is looked at, so `opened_` tells whether a load was
          // attempted, not whether it succeeded. It stays nullopt as long as no load was asked
          // for, while an empty string means one was asked for without a name.
          opened_ = path;
          if (refusal_) return *refusal_;
          return Library{fake_.table(), std::nullopt, "fake"};
        },
        [this](const std::string& path) -> ScriptText {
          // A named file and standard input both yield `script_`. Any other path plays the file
          // that cannot be read: no text, and the reason in the second field.
          if (path == "first.quabel" || path == "-") return {script_, {}};
          return {std::nullopt, "No such file or directory"};
        },
        [this](std::string_view text) { out_ += text; },
        [this](std::string_view text) { err_ += text; }};
    return RunQuabel(args, system);
  }

  std::vector<Received> Calls() const {
    std::vector<Received> calls;
    for (const fakes::FakeCall& call : fake_.calls) {
      calls.push_back({call.function, call.numbers, call.texts});
    }
    return calls;
  }

  // When there is no line break, find() gives npos and substr() returns the whole text, so a
  // message without its final break still comes back complete.
  std::string FirstErrorLine() const { return err_.substr(0, err_.find('\n')); }

  fakes::FakeCardLibrary fake_;
  std::optional<std::string> refusal_;
  std::string script_;
  std::optional<std::string> opened_;
  std::string out_;
  std::string err_;
};

// ---- What reaches the library ---------------------------------------------

struct CommandCase {
  // Also the name of the generated test, so it must be unique within the table and made of
  // letters, digits and underscores; GoogleTest rejects others.
  std::string name;
  std::vector<std::string> args;
  // The complete list in order, including the calls the command line adds by itself, such as
  // opening the port.
  std::vector<Received> expected;
  int exit_status = kExitSuccess;
  // A function that answers with a status other than 0.
  std::optional<std::pair<FunctionId, int>> failing = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup and shows the row's name in its messages;
// without it, a struct like this is dumped as raw bytes.
void PrintTo(const CommandCase& row, std::ostream* os) { *os << row.name; }

class CommandTableTest : public QuabelTest,
                         public ::testing::WithParamInterface<CommandCase> {};

// What a command adds ahead of itself when no port is given: both calls then carry port 1. A row
// that names another port spells the opening call out.
const Received kOpen{"initializeUSB", {1}, {}};
const Received kRead{"ReadCard", {1}, {}};

TEST_P(CommandTableTest, PassesExactlyTheseArguments) {
  const CommandCase& row = GetParam();
  // Set for every row, though it shows only where a decode follows a read: there this text must
  // turn up as the argument of the decoding call, which proves that the card just read was passed
  // on.
  fake_.read_card.bytes = "A50101CARD";
  if (row.failing)
    fake_.answer(row.failing->first).status = row.failing->second;
  EXPECT_EQ(Run(row.args), row.exit_status) << err_;
  EXPECT_EQ(Calls(), row.expected);
  // A failed call must be explained on standard error, and a successful run must leave it empty,
  // so stray warnings fail the test as well.
  if (row.exit_status == kExitCallFailed) {
    EXPECT_THAT(err_, StartsWith("quabel: "));
  } else {
    EXPECT_EQ(err_, "");
  }
}

// The rows fix the library's argument order against names given in any order. For GuestCard,
// coID=74565, Dai=7 and reserved2=-1 land at indexes 1, 3 and 4 of the numbers, with 0 at the two
// that were not given; the texts go issueTime, eTime, LockNo. A decode with its own cardHexStr
// neither opens the port nor reads. In the failing rows the list ends at the call that failed.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTableTest,
    ::testing::Values(
        CommandCase{"ReadOpensThePortFirst", {"read"}, {kOpen, kRead}},
        CommandCase{
            "NoOpenLeavesThePortAlone", {"--no-open", "READCARD"}, {kRead}},
        CommandCase{"OpenWithItsPort",
                    {"open", "port=2"},
                    {{"initializeUSB", {2}, {}}}},
        CommandCase{"BuzzerAsTheWindowSoundsIt",
                    {"beep"},
                    {kOpen, {"Buzzer", {1, 50}, {}}}},
        CommandCase{"TheCommandsPortOpensThePort",
                    {"Buzzer", "duration=200", "port=3"},
                    {{"initializeUSB", {3}, {}}, {"Buzzer", {3, 200}, {}}}},
        CommandCase{"GuestCardInTheLibrarysOrder",
                    {"guest", "LockNo=01020A", "eTime=2612271200", "coID=74565",
                     "Dai=7", "issueTime=2601010000", "reserved2=-1"},
                    {kOpen,
                     {"GuestCard",
                      {1, 74565, 0, 7, -1, 0},
                      {"2601010000", "2612271200", "01020A"}}}},
        CommandCase{"EraseWithANegativeHotel",
                    {"erase", "coID=-3"},
                    {kOpen, {"CardErase", {1, -3}, {}}}},
        CommandCase{"TypeOfAGivenStringNeedsNoPort",
                    {"type", "cardHexStr=A501"},
                    {{"GetCardTypeByCardDataStr", {}, {"A501"}}}},
        CommandCase{
            "TypeOfTheCardOnTheEncoder",
            {"type"},
            {kOpen, kRead, {"GetCardTypeByCardDataStr", {}, {"A50101CARD"}}}},
        CommandCase{
            "LockNoOfTheCardOnTheEncoderWithoutOpening",
            {"lock-no", "coID=5", "--no-open"},
            {kRead, {"GetGuestLockNoByCardDataStr", {5}, {"A50101CARD"}}}},
        CommandCase{"NamesInAnyCase",
                    {"CheckOut", "coid=5", "CARDHEXSTR=X"},
                    {{"GetGuestETimeByCardDataStr", {5}, {"X"}}}},
        CommandCase{"FullNameOfAnAlias",
                    {"getdllversion"},
                    {{"GetDLLVersion", {}, {}}}},
        CommandCase{
            "TextSentAsGb2312",
            {"lock-no", "coID=1", "cardHexStr=锁号"},
            {{"GetGuestLockNoByCardDataStr", {1}, {"\xCB\xF8\xBA\xC5"}}}},
        CommandCase{"FailedCallExitsOne",
                    {"read"},
                    {kOpen, kRead},
                    kExitCallFailed,
                    std::pair{FunctionId::ReadCard, -3}},
        CommandCase{"FailedOpenStopsThere",
                    {"guest", "coID=1", "eTime=1", "LockNo=1"},
                    {kOpen},
                    kExitCallFailed,
                    std::pair{FunctionId::initializeUSB, -2}},
        CommandCase{"FailedReadStopsTheDecode",
                    {"type"},
                    {kOpen, kRead},
                    kExitCallFailed,
                    std::pair{FunctionId::ReadCard, 1}},
        CommandCase{"BuzzerStatusCountsToo",
                    {"beep"},
                    {kOpen, {"Buzzer", {1, 50}, {}}},
                    kExitCallFailed,
                    std::pair{FunctionId::Buzzer, 5}}),
    [](const auto& info) { return info.param.name; });

TEST_F(QuabelTest, IssueTimeIsNowAsTenDigits) {
  // Taken on both sides of the run, so the test holds even when the minute changes during it: the
  // issue time may equal either moment or lie between them.
  const std::string before = platform::TenDigitDateTime(platform::LocalNow());
  ASSERT_EQ(Run({"guest", "coID=1", "eTime=2612271200", "LockNo=A"}),
            kExitSuccess);
  const std::string after = platform::TenDigitDateTime(platform::LocalNow());
  const fakes::FakeCall& call = fake_.LastCall("GuestCard");
  EXPECT_EQ(call.numbers[3], 1);  // Dai, as the window's box starts
  // GuestCard receives its issue time as the first text, before the end time and the lock number.
  const std::string& issue_time = call.texts[0];
  EXPECT_EQ(issue_time.size(), 10U);
  EXPECT_TRUE(std::all_of(issue_time.begin(), issue_time.end(), [](char c) {
    return c >= '0' && c <= '9';
  })) << issue_time;
  // The minute of the call, not any fixed one: ten digits of the same
  // shape order as the moments they say.
  EXPECT_LE(before, issue_time);
  EXPECT_LE(issue_time, after);
}

TEST_F(QuabelTest, ReportsTheFailedStatusAndItsMeaning) {
  // The card string is given below, so no port is opened and no card read: the failing decode is
  // the only call, and its message the only line on standard error.
  fake_.guest_lock_no.status = 3;
  EXPECT_EQ(Run({"lock-no", "coID=1", "cardHexStr=X"}), kExitCallFailed);
  EXPECT_THAT(out_, HasSubstr("GetGuestLockNoByCardDataStr"));
  EXPECT_THAT(out_, HasSubstr("not a guest card"));
  EXPECT_EQ(err_,
            "quabel: GetGuestLockNoByCardDataStr returned 3 (not a guest "
            "card)\n");
}

// ---- Mistakes call nothing ------------------------------------------------

struct MistakeCase {
  std::string name;
  std::vector<std::string> args;
  std::string message;  // in the first line of standard error
};

void PrintTo(const MistakeCase& row, std::ostream* os) { *os << row.name; }

class MistakeTest : public QuabelTest,
                    public ::testing::WithParamInterface<MistakeCase> {};

// One mistake, checked from all sides: the exit status, the wording in the first line, the usage
// text after it, nothing on standard output and nothing sent to the library. The message is
// matched as a part of the line, so a row needs only the words that tell its mistake apart.
TEST_P(MistakeTest, SaysWhatInOneLineShowsUsageAndCallsNothing) {
  const MistakeCase& row = GetParam();
  EXPECT_EQ(Run(row.args), kExitUsage);
  EXPECT_THAT(FirstErrorLine(), StartsWith("quabel: "));
  EXPECT_THAT(FirstErrorLine(), HasSubstr(row.message));
  EXPECT_THAT(err_, HasSubstr("usage: quabel"));
  EXPECT_EQ(out_, "");
  EXPECT_EQ(opened_, std::nullopt) << "the library was not even loaded";
  EXPECT_TRUE(fake_.calls.empty());
}

// Each row holds a single mistake where it can: UnknownName, for instance, gives all three
// required arguments of GuestCard, so that only `colour` is left to complain about. GivenTwice
// spells the second name COID, which shows that repeats are found regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, MistakeTest,
    ::testing::Values(
        MistakeCase{"NoCommand", {}, "no command given"},
        MistakeCase{
            "UnknownCommand", {"frobnicate"}, "no command 'frobnicate'"},
        MistakeCase{"MissingRequired",
                    {"guest", "coID=1", "eTime=1"},
                    "GuestCard: LockNo is missing (a text)"},
        MistakeCase{"MissingNumber", {"erase"}, "CardErase: coID is missing"},
        MistakeCase{"UnknownName",
                    {"guest", "coID=1", "eTime=1", "LockNo=1", "colour=red"},
                    "no argument 'colour'"},
        MistakeCase{"OutputBufferGiven",
                    {"read", "cardHexStr=A5"},
                    "cardHexStr is what ReadCard returns; it takes no value"},
        MistakeCase{"OutputCodeGiven",
                    {"type", "cardType=6"},
                    "cardType is what GetCardTypeByCardDataStr returns"},
        MistakeCase{"GivenTwice",
                    {"erase", "coID=1", "COID=2"},
                    "CardErase: coID is given twice"},
        MistakeCase{
            "NotNameValue", {"erase", "74565"}, "'74565' is not name=value"},
        MistakeCase{"UnknownOption", {"--frob", "read"}, "no option '--frob'"},
        MistakeCase{"OptionWithoutValue",
                    {"read", "--library"},
                    "--library needs a value"},
        MistakeCase{"ScriptAndCommand",
                    {"--script", "first.quabel", "read"},
                    "not both"},
        MistakeCase{"SimWithoutControl", {"sim"}, "sim: say cards"},
        MistakeCase{"SimPutNoIndex", {"sim", "put", "first"}, "put 'first'"},
        MistakeCase{"SimPutNegative", {"sim", "put", "-1"}, "put '-1'"},
        MistakeCase{"SimReadFailsMaybe",
                    {"sim", "read-fails", "maybe"},
                    "say on or off"},
        MistakeCase{"SimSlowNegative", {"sim", "slow", "-1"}, "slow '-1'"},
        MistakeCase{"SimSlowWithout", {"sim", "slow"}, "takes one word"},
        MistakeCase{"SimHangMaybe", {"sim", "hang", "maybe"}, "say on or off"},
        MistakeCase{
            "SimResetWithMore", {"sim", "reset", "now"}, "takes nothing more"}),
    [](const auto& info) { return info.param.name; });

// ---- Every argument kind with bad values ---------------------------------

struct ValueCase {
  std::string name;
  std::vector<std::string> args;
  // Refused: the message's words; accepted: empty.
  std::string refusal;
  // Accepted: what the library received for the value.
  std::variant<int, std::string> sent = 0;
};

void PrintTo(const ValueCase& row, std::ostream* os) { *os << row.name; }

class ValueTest : public QuabelTest,
                  public ::testing::WithParamInterface<ValueCase> {};

// An empty `refusal` marks a row whose value must be accepted, so a refused row always needs some
// words to match.
TEST_P(ValueTest, RefusesOrSendsExactly) {
  const ValueCase& row = GetParam();
  const int status = Run(row.args);
  if (!row.refusal.empty()) {
    EXPECT_EQ(status, kExitUsage);
    EXPECT_THAT(FirstErrorLine(), HasSubstr(row.refusal));
    EXPECT_TRUE(fake_.calls.empty());
    return;
  }
  ASSERT_EQ(status, kExitSuccess) << err_;
  const fakes::FakeCall& call = fake_.calls.back();
  if (const auto* number = std::get_if<int>(&row.sent)) {
    // Works because the value under test is the last of its kind in the call: coID is CardErase's
    // last number, and LockNo is GuestCard's last text. A row for another argument would need a
    // different position.
    EXPECT_EQ(call.numbers.back(), *number);
  } else {
    EXPECT_EQ(call.texts.back(), std::get<std::string>(row.sent));
  }
}

// `--no-open` keeps the opening call away, so the erase is the only call a row makes.
std::vector<std::string> Erase(std::string co_id) {
  return {"--no-open", "erase", "coID=" + std::move(co_id)};
}
// Fills the other required arguments with good values, so a refusal can only come from the lock
// number.
std::vector<std::string> Guest(std::string lock_no) {
  return {"--no-open", "guest", "coID=1", "eTime=2612271200",
          "LockNo=" + std::move(lock_no)};
}

// The length limit for numbers counts characters, not value: twelve are refused even for
// 000000000001, while the eleven of 00000000042 pass, as many as -2147483648 needs. That smallest
// value is written as -2147483647 - 1, because 2147483648 by itself does not fit an int. Texts
// that look like numbers are not held to the number's range.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueTest,
    ::testing::Values(
        // A number: decimal digits with an optional minus, 32 bits.
        ValueCase{"NumberEmpty", Erase(""), "coID is empty"},
        ValueCase{"NumberOverlong", Erase("000000000001"),
                  "coID is too long for a 32-bit integer (12 characters)"},
        ValueCase{"NumberNonNumeric", Erase("12x"),
                  "coID='12x' is not a decimal integer"},
        ValueCase{"NumberHexadecimal", Erase("0x10"), "not a decimal integer"},
        ValueCase{"NumberPlusSign", Erase("+5"), "not a decimal integer"},
        ValueCase{"NumberSpace", Erase(" 5"), "not a decimal integer"},
        ValueCase{"NumberAboveRange", Erase("2147483648"),
                  "coID=2147483648 is out of range"},
        ValueCase{"NumberBelowRange", Erase("-2147483649"), "out of range"},
        ValueCase{"NumberNotGb2312", Erase("😀"), "not a decimal integer"},
        ValueCase{"NumberLargest", Erase("2147483647"), "", 2147483647},
        ValueCase{"NumberSmallest", Erase("-2147483648"), "", -2147483647 - 1},
        ValueCase{"NumberLeadingZeros", Erase("00000000042"), "", 42},
        // A text: any UTF-8 with a GB2312 form, at most 256 bytes as GB2312.
        ValueCase{"TextEmpty", Guest(""), "", std::string()},
        ValueCase{"TextOverlong", Guest(std::string(257, 'A')),
                  "LockNo is too long: 257 bytes in GB2312, at most 256"},
        ValueCase{"TextOverlongInGb2312", Guest([] {
                    std::string text;
                    // Each of these characters takes two bytes in GB2312, so 129 make 258, just
                    // over the limit. Counting characters would have let them pass.
                    for (int i = 0; i < 129; ++i) text += "锁";
                    return text;
                  }()),
                  "258 bytes in GB2312"},
        ValueCase{"TextLongest", Guest(std::string(256, 'A')), "",
                  std::string(256, 'A')},
        ValueCase{"TextNonNumeric", Guest("abc"), "", std::string("abc")},
        ValueCase{"TextOutOfRangeNumber", Guest("99999999999"), "",
                  std::string("99999999999")},
        ValueCase{"TextNotGb2312", Guest("😀"), "LockNo has no GB2312 form"},
        ValueCase{"TextNotUtf8", Guest("\xFF"), "LockNo has no GB2312 form"},
        // Outputs take no value, whatever it is.
        ValueCase{"BufferEmpty", {"read", "cardHexStr="}, "takes no value"},
        ValueCase{"CodeNonNumeric",
                  {"type", "cardHexStr=A5", "cardType=x"},
                  "takes no value"}),
    [](const auto& info) { return info.param.name; });

// ---- Loading ----------------------------------------------------------------

TEST_F(QuabelTest, ALibraryThatCannotBeLoadedExitsThreeWithTheWindowsText) {
  refusal_ = "无法加载门锁接口库 x\nCannot load the lock-card library x";
  EXPECT_EQ(Run({"read"}), kExitLoad);
  // The loader's own text is printed as it is, both languages and a final line break, without the
  // `quabel: ` prefix that other errors carry.
  EXPECT_EQ(err_, *refusal_ + "\n");
  EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(QuabelTest, ANamedLibraryIsOpenedAsThatFile) {
  // A bare file name gains `./`, which makes it a path, so the system's loader opens that file
  // instead of searching its library directories. A name that already holds a slash or a backslash
  // goes through unchanged, and without the option the path is empty.
  for (const auto& [given, opened] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"version"}, ""},
           {{"--library", "libmaker.so", "version"}, "./libmaker.so"},
           {{"--library=/opt/maker/libQuabel.so", "version"},
            "/opt/maker/libQuabel.so"},
           {{"version", "--library", "C:\\maker\\Quabel.DLL"},
            "C:\\maker\\Quabel.DLL"}}) {
    ASSERT_EQ(Run(given), kExitSuccess);
    EXPECT_EQ(opened_, opened);
  }
}

TEST_F(QuabelTest, SimulatorControlsNeedTheSimulatedEncoder) {
  // The words are valid, so this is no usage mistake: the library is loaded first, and only then
  // found to lack the controls, hence the load status.
  EXPECT_EQ(Run({"sim", "cards"}), kExitLoad);
  EXPECT_THAT(err_, HasSubstr("has no simulator controls"));
}

// ---- Scripts
// ------------------------------------------------------------------

TEST_F(QuabelTest, AScriptOpensThePortOnceAndSkipsCommentsAndBlankLines) {
  // Packs the awkward forms into one script: a byte order mark before the first comment, both
  // kinds of line break, a blank line, an indented comment, a comment after a command, a quoted
  // value with a space, and a last line without a break.
  script_ =
      "\xEF\xBB\xBF# a desk check\r\n"
      "read\r\n"
      "\n"
      "   # indented comment\n"
      "beep duration=10  # short\n"
      "guest coID=9 eTime=2612271200 LockNo=\"A 1\"\n"
      "version";
  EXPECT_EQ(Run({"--script", "first.quabel"}), kExitSuccess) << err_;
  // GuestCard's texts are left empty here because they include the issue time, which changes with
  // the clock. That is why the loop compares functions and numbers only, and the lock number is
  // checked separately.
  const std::vector<Received> expected = {kOpen,
                                          kRead,
                                          {"Buzzer", {1, 10}, {}},
                                          {"GuestCard", {1, 9, 0, 1, 0, 0}, {}},
                                          {"GetDLLVersion", {}, {}}};
  // Has to stop the test on a mismatch, since the loop indexes both lists by the expected length.
  ASSERT_EQ(Calls().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Calls()[i].function, expected[i].function);
    EXPECT_EQ(Calls()[i].numbers, expected[i].numbers);
  }
  EXPECT_EQ(fake_.LastCall("GuestCard").texts.back(), "A 1");
}

TEST_F(QuabelTest, StandardInputIsAScriptToo) {
  script_ = "version\n";
  EXPECT_EQ(Run({"--script", "-"}), kExitSuccess);
  EXPECT_EQ(fake_.CallCount("GetDLLVersion"), 1);
}

TEST_F(QuabelTest, AMistakeOnAnyLineCallsNothing) {
  // The first two lines are good and would run by themselves. That nothing is called shows that
  // the whole script is checked before its first command runs.
  script_ = "read\nversion\nguest coID=1 eTime=x LockNo=\"open\n";
  EXPECT_EQ(Run({"--script", "first.quabel"}), kExitUsage);
  EXPECT_THAT(FirstErrorLine(),
              HasSubstr("first.quabel: line 3: a quote (\") is not closed"));
  EXPECT_TRUE(fake_.calls.empty());

  script_ = "read\nerase coID=x\n";
  EXPECT_EQ(Run({"--script", "first.quabel"}), kExitUsage);
  EXPECT_THAT(FirstErrorLine(), HasSubstr("line 2: CardErase: coID='x'"));
  // Once the command is known, the usage shown is that command's own.
  EXPECT_THAT(err_, HasSubstr("usage: quabel CardErase"));
  EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(QuabelTest, AScriptThatCannotBeReadCallsNothing) {
  EXPECT_EQ(Run({"--script", "missing.quabel"}), kExitUsage);
  EXPECT_EQ(err_,
            "quabel: cannot read the script missing.quabel: No such file or "
            "directory\n");
  // The script is read before the library is loaded, so an unreadable one never gets that far.
  EXPECT_EQ(opened_, std::nullopt);
}

TEST_F(QuabelTest, AScriptStopsAtTheFirstFailedCallUnlessToldToGoOn) {
  script_ = "read\nbeep\nversion\n";
  // Only ReadCard fails. The opening still succeeds, so the first run ends after two calls, with
  // beep and version left out.
  fake_.read_card.status = 1;
  EXPECT_EQ(Run({"--script", "first.quabel"}), kExitCallFailed);
  EXPECT_EQ(Calls(), (std::vector<Received>{kOpen, kRead}));
  EXPECT_EQ(err_,
            "quabel: first.quabel: line 1: ReadCard returned 1 (read "
            "failure); the script stops here (--keep-going goes on)\n");

  // Run() does not empty the list, and the counts below must cover the second run alone.
  fake_.calls.clear();
  // Going on does not hide the failure: later commands run, yet the exit status still reports it.
  EXPECT_EQ(Run({"--keep-going", "--script", "first.quabel"}), kExitCallFailed);
  EXPECT_EQ(fake_.CallCount("Buzzer"), 1);
  EXPECT_EQ(fake_.CallCount("GetDLLVersion"), 1);
  // A failed read leaves the port counted as open, so beep does not open it again.
  EXPECT_EQ(fake_.CallCount("initializeUSB"), 1);
}

TEST_F(QuabelTest, AFailedOpenIsTriedAgainByTheNextCardCommand) {
  script_ = "read\nread\n";
  fake_.initialize_usb.status = -1;
  EXPECT_EQ(Run({"--keep-going", "--script", "first.quabel"}), kExitCallFailed);
  // Neither read reaches the library, since each needs the port first. The second line tries to
  // open it again instead of taking the first failure as final.
  EXPECT_EQ(Calls(), (std::vector<Received>{kOpen, kOpen}));
}

// ---- Output
// ---------------------------------------------------------------------

TEST_F(QuabelTest, TextShowsTheTraceAndTheDecodedFields) {
  fake_.card_type.bytes = "6";
  ASSERT_EQ(Run({"type", "cardHexStr=A5"}), kExitSuccess);
  EXPECT_THAT(out_, HasSubstr("GetCardTypeByCardDataStr"));
  EXPECT_THAT(out_, HasSubstr("\n    card type: 6 客人卡\n"));
}

TEST_F(QuabelTest, JsonIsOneObjectPerCallAndLine) {
  // Bytes that cannot be decoded must not be lost: the `hex` field still has to show FF81,
  // whatever stands in `text`.
  fake_.guest_lock_no.bytes = "\xFF\x81";  // no GB2312
  ASSERT_EQ(Run({"--json", "lock-no", "coID=7", "cardHexStr=锁"}),
            kExitSuccess);
  // Exactly one line break, because the given card string makes this a single call without an
  // opening or a read.
  ASSERT_EQ(std::count(out_.begin(), out_.end(), '\n'), 1);
  EXPECT_THAT(out_, StartsWith("{\"function\":\"GetGuestLockNoByCardDataStr\","
                               "\"args\":{\"coID\":7,\"cardHexStr\":{\"text\":"
                               "\"锁\",\"hex\":\"CBF8\"}},\"called\":true,"
                               "\"status\":0,\"meaning\":\"success\","));
  EXPECT_THAT(out_, HasSubstr("\"outputs\":{\"LockNo\":{\"text\":\""));
  EXPECT_THAT(out_, HasSubstr("\"hex\":\"FF81\",\"terminated\":true,"
                              "\"overran\":false}}"));
  // The call's duration, in milliseconds to three decimals, then whether
  // the command line made the call by itself.
  const std::size_t ms = out_.find(",\"ms\":");
  ASSERT_NE(ms, std::string::npos);
  // Searched from the duration field on, so a dot earlier in the line cannot be taken for the
  // decimal point.
  const std::size_t point = out_.find('.', ms);
  // Four characters on from the point are the point itself and its three decimals: after `0.012`
  // the rest must begin at the comma. `automatic` is false because the command was asked for, not
  // added.
  EXPECT_EQ(out_.substr(point + 4), ",\"automatic\":false}\n");
}

// ---- Help
// ---------------------------------------------------------------------

TEST_F(QuabelTest, ACommandsHelpListsItsArgumentsFromTheDescription) {
  // Goes through the library's own description, so a function or an argument added there is
  // covered without a change here.
  for (const quabel::Function& function : quabel::kFunctions) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"help", std::string(function.name)},
          std::vector<std::string>{std::string(function.name), "--help"}}) {
      ASSERT_EQ(Run(args), kExitSuccess);
      EXPECT_THAT(out_,
                  StartsWith("usage: quabel " + std::string(function.name)));
      for (const quabel::Argument& argument : function.arguments) {
        // The line break, the indent and the space after the name pin it to the start of an entry,
        // so a longer name that begins the same way, or a mention in running text, does not count.
        EXPECT_THAT(out_, HasSubstr("\n  " + std::string(argument.name) + " "));
      }
    }
  }
  EXPECT_TRUE(fake_.calls.empty());
}

TEST_F(QuabelTest, HelpVersionAndAnUnknownTopic) {
  EXPECT_EQ(Run({"--help"}), kExitSuccess);
  EXPECT_THAT(out_, HasSubstr("Exit status"));
  EXPECT_EQ(Run({"help", "sim"}), kExitSuccess);
  EXPECT_THAT(out_, HasSubstr("sim put INDEX|none"));
  EXPECT_EQ(Run({"--version"}), kExitSuccess);
  // LOCKCARD_VERSION has to be a string literal, since it is joined to its neighbours at compile
  // time.
  EXPECT_EQ(out_, "quabel " LOCKCARD_VERSION "\n");
  EXPECT_EQ(Run({"help", "frobnicate"}), kExitUsage);
  // Holds for all the runs above, because Run() never resets `opened_`: help and version text need
  // no library, and neither does an unknown topic.
  EXPECT_EQ(opened_, std::nullopt);
}

}  // namespace
}  // namespace cli
