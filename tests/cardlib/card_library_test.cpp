/*
 * Follows calls into the lock-card library along their whole path: how bytes are read from and
 * written to output buffers, how a library file is loaded or refused, and how CardLibrary sends
 * inputs, collects outputs and reports to its observer. Tests that must see what crossed use
 * FakeCardLibrary, which records the calls that reach its table; tests of loading and of
 * ill-behaved buffers load library files built for them. Observers and runners are handed over as
 * pointers before the calls they are to see, and must stay alive while those calls are made. The
 * last tests cover the runner that carries out each call and the extra controls of the simulated
 * encoder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "abi/quabel_calls.h"
#include "abi/quabel_outputs.h"
#include "cardlib/call_runner.h"
#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/library_text.h"
#include "cardlib/simulator_controls.h"
#include "tests/fixtures/build_paths.h"
#include "tests/fixtures/fake_card_library.h"
#include "tests/fixtures/recording_observer.h"
#include "tests/fixtures/scratch_folder.h"

namespace cardlib {
namespace {

// The size bounds the search for a NUL: three bytes without one give all three with terminated
// false. A null pointer gives an empty text, whatever size comes with it.
TEST(TextInBufferTest, StopsAtTheFirstNulOrTheEnd) {
  const char terminated[6] = {'a', 'b', '\0', 'c', 'd', '\0'};
  EXPECT_EQ(TextInBuffer(terminated, 6).bytes, "ab");
  EXPECT_TRUE(TextInBuffer(terminated, 6).terminated);
  const char full[3] = {'x', 'y', 'z'};
  EXPECT_EQ(TextInBuffer(full, 3).bytes, "xyz");
  EXPECT_FALSE(TextInBuffer(full, 3).terminated);
  EXPECT_EQ(TextInBuffer(nullptr, 3).bytes, "");
}

// The output rule every layer reads and writes by.
TEST(OutputRuleTest, ACodeIsItsOneByteNulIncluded) {
  const quabel::Argument code{"cardType", quabel::ArgumentKind::kCode, 1};
  // The second byte marks the limit: 'x' must stay out of what is read, and the '-' in written[1]
  // must survive the write, since no NUL follows a code.
  const char nul_code[2] = {'\0', 'x'};
  EXPECT_EQ(quabel::ReadOutput(code, nul_code).bytes, std::string(1, '\0'));
  EXPECT_TRUE(quabel::ReadOutput(code, nul_code).terminated);
  char written[2] = {'-', '-'};
  quabel::WriteOutput(code, "6", written);
  EXPECT_EQ(std::string(written, 2), "6-");
}

// A kind is its properties: bytes of any length are read whole and written
// without a NUL, as the one-byte code is.
TEST(OutputRuleTest, BytesAreEveryByteOfTheirBufferNulIncluded) {
  // Spelt out as direction and content, this kind still equals kCode although the size is 4, so
  // code that compares kinds must not take kCode to mean a single byte.
  const quabel::Argument bytes{
      "serial", {quabel::Direction::kOut, quabel::Content::kBytes}, 4};
  EXPECT_EQ(bytes.kind, quabel::ArgumentKind::kCode);
  // The size alone decides the cut: both NULs belong to the answer, and "tail" behind them does
  // not.
  EXPECT_EQ(quabel::ReadOutput(bytes, "\x04\0\x5A\0tail").bytes,
            std::string_view("\x04\0\x5A\0", 4));
  char written[6] = {'-', '-', '-', '-', '-', '-'};
  // Two bytes written to a buffer of four change just those two, with no zero fill behind them.
  // Eight bytes are cut to four, so written[4] and written[5] keep their '-'.
  quabel::WriteOutput(bytes, std::string_view("\x01\0", 2), written);
  EXPECT_EQ(std::string(written, 6), std::string("\x01\0----", 6));
  quabel::WriteOutput(bytes, "abcdefgh", written);
  EXPECT_EQ(std::string(written, 6), "abcd--");
}

TEST(OutputRuleTest, ATextRunsToItsNulAndNeverPastItsSize) {
  const quabel::Argument text{"LockNo", quabel::ArgumentKind::kBuffer, 4};
  EXPECT_EQ(quabel::ReadOutput(text, "ab\0cd").bytes, "ab");
  // Six bytes are offered to a size of 4: the text is cut to "abcd", and as no NUL was met within
  // those four, terminated is false.
  const quabel::OutputBytes full = quabel::ReadOutput(text, "abcdef");
  EXPECT_EQ(full.bytes, "abcd");
  EXPECT_FALSE(full.terminated);
  // Fewer bytes than the buffer holds crossed: the text ended there.
  const quabel::OutputBytes crossed =
      quabel::ReadOutput(text, std::string_view("ab"));
  EXPECT_EQ(crossed.bytes, "ab");
  EXPECT_TRUE(crossed.terminated);

  // One byte longer than the argument's size, so that a write past the end would show in
  // written[4].
  char written[5] = {'-', '-', '-', '-', '-'};
  // A text that fits gets one NUL and no padding: 'a', 'b', NUL, while written[3] keeps its '-'.
  quabel::WriteOutput(text, "ab", written);
  EXPECT_EQ(std::string(written, 5), std::string("ab\0--", 5));
  // A text that is too long fills all four bytes and leaves no room for a NUL, so a reader of this
  // buffer must stop at its size.
  quabel::WriteOutput(text, "wxyz-too-long", written);
  EXPECT_EQ(std::string(written, 5), "wxyz-");
}

TEST(LoaderTest, BindsAllNineFunctionsOfACompleteLibrary) {
  // Declared before the CardLibrary below, so the loaded library is still there for as long as its
  // table is in use.
  LoadResult result = LoadCardLibrary(build_paths::kTestDoubleComplete);
  ASSERT_TRUE(result.library) << result.error->Message();
  EXPECT_NE(result.library->path().find("quabel_test_double"),
            std::string::npos);
  CardLibrary calls(result.library->table());
  // Two ports with two different answers, 0 and 3, show that the argument really reaches the
  // function and the status really comes back.
  EXPECT_EQ(calls.InitializeUsb(1), 0);
  EXPECT_EQ(calls.InitializeUsb(2), 3);
  // An export the library lacks is simply absent.
  EXPECT_EQ(result.library->FindSymbol("QuabelSim_DeckSize"), nullptr);
}

// One absent function is enough to refuse the whole library: the result then holds an error and no
// library, so a caller has to test before using either.
TEST(LoaderTest, RefusesALibraryWithoutOneFunctionAndNamesIt) {
  LoadResult result = LoadCardLibrary(build_paths::kTestDoubleWithoutETime);
  ASSERT_FALSE(result.library);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->missing_functions,
            std::vector<std::string>{"GetGuestETimeByCardDataStr"});
  // The expected message is built from the path the error itself reports, so it holds wherever the
  // test libraries were built.
  const std::string path = result.error->library;
  EXPECT_NE(path.find("quabel_test_double_without_etime"), std::string::npos);
  EXPECT_EQ(result.error->Message(),
            "门锁接口库 " + path +
                " 缺少函数：GetGuestETimeByCardDataStr\n"
                "The lock-card library " +
                path + " has no function GetGuestETimeByCardDataStr");
}

// Here eight of the nine functions are absent, all but initializeUSB. The search goes on past the
// first gap, the names keep a fixed order, and the message changes from "function" to "functions"
// and joins them with commas.
TEST(LoaderTest, NamesEveryFunctionALibraryLacks) {
  LoadResult result = LoadCardLibrary(build_paths::kTestDoubleOpenOnly);
  ASSERT_TRUE(result.error);
  const std::vector<std::string> expected = {"Buzzer",
                                             "ReadCard",
                                             "GuestCard",
                                             "CardErase",
                                             "GetCardTypeByCardDataStr",
                                             "GetGuestLockNoByCardDataStr",
                                             "GetGuestETimeByCardDataStr",
                                             "GetDLLVersion"};
  EXPECT_EQ(result.error->missing_functions, expected);
  EXPECT_NE(result.error->Message().find(
                "has no functions Buzzer, ReadCard, GuestCard, CardErase, "
                "GetCardTypeByCardDataStr, GetGuestLockNoByCardDataStr, "
                "GetGuestETimeByCardDataStr, GetDLLVersion"),
            std::string::npos);
}

TEST(LoaderTest, ReportsAMissingLibraryByName) {
  LoadResult result = LoadCardLibrary("libQuabelNowhere.so");
  ASSERT_TRUE(result.error);
  // With nothing loaded, neither of the other explanations may be given: no list of missing
  // functions and no word size. That keeps the three kinds of failure apart.
  EXPECT_TRUE(result.error->missing_functions.empty());
  EXPECT_FALSE(result.error->library_bits);
  EXPECT_NE(result.error->Message().find("libQuabelNowhere.so"),
            std::string::npos);
}

// The first bytes of a library file for the given word size.
std::string ElfHeader(char elf_class) {
  // The literal is split because E is a hexadecimal digit: written as one piece, "\x7FELF" would
  // take it into the escape. The class byte lands at offset 4, where 1 means 32-bit and 2 means
  // 64-bit.
  std::string header =
      "\x7F"
      "ELF";
  header += elf_class;
  header += std::string(60, '\1');
  return header;
}
// Builds just enough of a Windows library: "MZ", the offset of the PE signature at 0x3C, and the
// machine right behind the four signature bytes, low byte first. For 0x014C that puts 4C at 0x84
// and 01 at 0x85. The string is 152 bytes long: 0x80, the signature and a 20-byte file header.
std::string PeHeader(std::uint16_t machine) {
  std::string header(0x80 + 24, '\0');
  header[0] = 'M';
  header[1] = 'Z';
  header[0x3C] = static_cast<char>(0x80);
  // The explicit length keeps the two NULs of the signature, which a string made from the bare
  // literal would lose.
  header.replace(0x80, 4, std::string("PE\0\0", 4));
  header[0x84] = static_cast<char>(machine & 0xFF);
  header[0x85] = static_cast<char>(machine >> 8);
  return header;
}

// Works on bytes alone, so both formats are checked on every platform. Whatever is not clearly
// 32-bit or 64-bit must give no answer rather than a guess.
TEST(LoaderTest, ReadsTheWordSizeOfALibraryFromItsHeader) {
  EXPECT_EQ(LibraryBits(ElfHeader(1)), 32);
  EXPECT_EQ(LibraryBits(ElfHeader(2)), 64);
  EXPECT_EQ(LibraryBits(PeHeader(0x014C)), 32);
  EXPECT_EQ(LibraryBits(PeHeader(0x8664)), 64);
  EXPECT_EQ(LibraryBits(PeHeader(0x0200)), std::nullopt);  // Itanium
  // Right start, but the bytes end long before 0x3C, so there is no offset to follow.
  EXPECT_EQ(LibraryBits("MZ"), std::nullopt);
  // Byte 0x3D is the second of the little-endian offset, which turns 0x80 into 0x7F80, or 32640,
  // while only 152 bytes are there to read.
  std::string pe_out_of_range = PeHeader(0x014C);
  pe_out_of_range[0x3D] = 0x7F;  // e_lfanew far past the bytes read
  EXPECT_EQ(LibraryBits(pe_out_of_range), std::nullopt);
  EXPECT_EQ(LibraryBits("#!/bin/sh\n"), std::nullopt);
  EXPECT_EQ(LibraryBits(""), std::nullopt);
}

TEST(LoaderTest, SaysPlainlyWhenALibraryHasTheOtherWordSize) {
  // Picks the size this program does not have, so the test means the same in a 32-bit and a 64-bit
  // build.
  const int other = ProgramBits() == 64 ? 32 : 64;
  const fakes::ScratchFolder folder;
  const std::filesystem::path file = folder.path() / "other_word_size_library";
  {
    // The inner scope closes the stream, which writes out its buffer before the loader opens the
    // file.
    std::ofstream out(file, std::ios::binary);
#if defined(_WIN32)
    out << PeHeader(other == 32 ? 0x014C : 0x8664);
#else
    out << ElfHeader(other == 32 ? 1 : 2);
#endif
  }
  LoadResult result = LoadCardLibrary(file.string());
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->library_bits, other);
  const std::string ours = std::to_string(ProgramBits());
  const std::string theirs = std::to_string(other);
  EXPECT_NE(result.error->Message().find("是" + theirs + "位的，本程序是" +
                                         ours + "位的"),
            std::string::npos)
      << result.error->Message();
  EXPECT_NE(result.error->Message().find(
                "is a " + theirs + "-bit library; this program is " + ours +
                "-bit and needs a " + ours + "-bit one"),
            std::string::npos)
      << result.error->Message();
}

// --- Every function of the description, everywhere ---------------------------

// Inputs of the right kinds for `function`: numbers 1, 2, ... and texts
// "T1", "T2", ... in the order it takes them.
std::vector<CallInput> SampleInputs(const quabel::Function& function) {
  std::vector<CallInput> inputs;
  for (const quabel::Argument& argument : function.arguments) {
    // Numbers and texts share one count, so a number followed by a text gives 1 and "T2". An
    // output adds nothing to inputs and leaves no gap in the count.
    const auto n = static_cast<std::int32_t>(inputs.size() + 1);
    if (argument.kind == quabel::ArgumentKind::kNumber) {
      inputs.emplace_back(n);
    } else if (argument.kind == quabel::ArgumentKind::kText) {
      inputs.emplace_back(LibraryText::FromUtf8("T" + std::to_string(n)));
    }
  }
  return inputs;
}

// Walks quabel::kFunctions, so a function added there but left unbound in the fake, the simulator
// or the test double fails here under its own name. The name must also lead back to the same id.
TEST(DescriptionTest, EveryFunctionIsBoundInEveryLibraryAndTestDouble) {
  fakes::FakeCardLibrary fake;
  LoadResult simulator = LoadCardLibrary(build_paths::kSimulatedEncoder);
  LoadResult test_double = LoadCardLibrary(build_paths::kTestDoubleComplete);
  ASSERT_TRUE(simulator.library);
  ASSERT_TRUE(test_double.library);
  for (const quabel::Function& function : quabel::kFunctions) {
    SCOPED_TRACE(function.name);
    EXPECT_NE(Slot(fake.table(), function.id), nullptr);
    EXPECT_NE(Slot(simulator.library->table(), function.id), nullptr);
    EXPECT_NE(Slot(test_double.library->table(), function.id), nullptr);
    EXPECT_EQ(quabel::FindFunction(function.name), function.id);
  }
}

TEST(DescriptionTest, EveryFunctionIsTracedWithItsArgumentsByName) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  fakes::RecordingObserver observer;
  calls.SetObserver(&observer);
  for (const quabel::Function& function : quabel::kFunctions) {
    SCOPED_TRACE(function.name);
    // Set anew for each function before its call. Status 7 and "OUT" are the same for all of them,
    // so the checks below need no table of special cases.
    fake.answer(function.id) = {7, "OUT"};
    const std::vector<CallInput> inputs = SampleInputs(function);
    const CallRecord record = calls.Call(function.id, inputs);

    ASSERT_TRUE(record.called);
    EXPECT_EQ(record.status, 7);
    EXPECT_EQ(record.function, function.name);
    ASSERT_EQ(observer.records.back().function, function.name);
    // The call reached the double with the same values, in order.
    const fakes::FakeCall& reached = fake.LastCall(function.name);
    // Four counters are needed because the record keeps inputs and outputs in two lists, while the
    // fake keeps numbers and texts in two others, and each list is walked at its own pace.
    std::size_t numbers = 0;
    std::size_t texts = 0;
    std::size_t inputs_seen = 0;
    std::size_t outputs_seen = 0;
    for (const quabel::Argument& argument : function.arguments) {
      SCOPED_TRACE(argument.name);
      if (!argument.input()) {
        const TracedValue& output = record.outputs.at(outputs_seen++);
        EXPECT_EQ(output.name, argument.name);
        // A text up to its NUL; bytes as the whole (zero-filled) buffer.
        std::string expected = "OUT";
        // The resize cuts as well as pads: a size of 1 leaves "O", a size of 5 gives "OUT" and two
        // NULs.
        if (!argument.text_output()) expected.resize(argument.size, '\0');
        EXPECT_EQ(output.bytes, expected);
        continue;
      }
      const TracedValue& traced = record.arguments.at(inputs_seen++);
      EXPECT_EQ(traced.name, argument.name);
      // inputs_seen was already raised when the traced value was fetched, so it now equals the
      // number SampleInputs gave this argument, counted from 1.
      const std::string sample = std::to_string(inputs_seen);
      if (argument.kind == quabel::ArgumentKind::kNumber) {
        EXPECT_EQ(traced.number, static_cast<std::int32_t>(inputs_seen));
        EXPECT_EQ(reached.numbers.at(numbers++), static_cast<int>(inputs_seen));
      } else {
        EXPECT_EQ(traced.bytes, "T" + sample);
        EXPECT_EQ(reached.texts.at(texts++), "T" + sample);
      }
    }
    // The loop only looks up what the description names; these two counts catch values traced
    // beyond it.
    EXPECT_EQ(inputs_seen, record.arguments.size());
    EXPECT_EQ(outputs_seen, record.outputs.size());
  }
  EXPECT_EQ(fake.calls.size(), quabel::kFunctionCount);
}

TEST(DescriptionTest, InputsThatDoNotMatchTheFunctionAreNeverSent) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  // Wrong kind, too many and too few are each refused. The text "1" is not turned into a number,
  // and the empty call log at the end shows the check comes before the library is touched.
  const CallInput text_for_a_number[] = {LibraryText::FromUtf8("1")};
  const CallInput one_too_many[] = {1, 2};
  EXPECT_FALSE(
      calls.Call(quabel::FunctionId::initializeUSB, text_for_a_number).called);
  EXPECT_FALSE(
      calls.Call(quabel::FunctionId::initializeUSB, one_too_many).called);
  EXPECT_FALSE(calls.Call(quabel::FunctionId::initializeUSB, {}).called);
  EXPECT_EQ(fake.calls.size(), 0u);
}

using fakes::RecordingObserver;

// A function the library lacks (one it may lack, left unbound) is never
// called; the call says so.
TEST(CardCallsTest, AFunctionTheLibraryLacksIsNotCalled) {
  fakes::FakeCardLibrary fake;
  // A copy, so clearing one entry gives a library that lacks just that function.
  CardLibraryTable table = fake.table();
  table.GetDLLVersion = nullptr;
  CardLibrary calls(table);
  RecordingObserver observer;
  calls.SetObserver(&observer);
  EXPECT_FALSE(calls.Has(quabel::FunctionId::GetDLLVersion));
  EXPECT_TRUE(calls.Has(quabel::FunctionId::ReadCard));

  const CallRecord record = calls.Call(quabel::FunctionId::GetDLLVersion, {});
  EXPECT_FALSE(record.called);
  // called is false for other refusals too, such as a text that cannot be sent; missing tells this
  // one apart. The observer gets a record either way.
  EXPECT_TRUE(record.missing);
  EXPECT_EQ(fake.calls.size(), 0u);
  ASSERT_EQ(observer.records.size(), 1u);
  EXPECT_TRUE(observer.records[0].missing);
  EXPECT_FALSE(calls.GetDLLVersion().called);
}

TEST(CardCallsTest, UnterminatedAnswerIsReadToTheBufferEndAndTraced) {
  LoadResult result = LoadCardLibrary(build_paths::kTestDoubleComplete);
  ASSERT_TRUE(result.library);
  CardLibrary calls(result.library->table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

  // The double fills all 33 bytes with 'L' and writes no NUL. The text must end at the buffer's
  // size, and the record must say unterminated but not overrun: the two are separate findings.
  const TextResult lock_no =
      calls.GetGuestLockNoByCardDataStr(7, LibraryText::FromLibrary("CARD"));
  EXPECT_EQ(lock_no.text, std::string(33, 'L'));

  ASSERT_EQ(observer.records.size(), 1u);
  const CallRecord& record = observer.records[0];
  EXPECT_EQ(record.function, "GetGuestLockNoByCardDataStr");
  ASSERT_EQ(record.arguments.size(), 2u);
  EXPECT_EQ(record.arguments[0].number, 7);
  EXPECT_EQ(record.arguments[1].bytes, "CARD");
  ASSERT_EQ(record.outputs.size(), 1u);
  EXPECT_FALSE(record.outputs[0].terminated);
  EXPECT_EQ(record.outputs[0].buffer_size, 33u);
  EXPECT_FALSE(record.outputs[0].overran);
}

TEST(CardCallsTest, WritingPastTheBufferIsCaughtByTheGuard) {
  LoadResult result = LoadCardLibrary(build_paths::kTestDoubleComplete);
  ASSERT_TRUE(result.library);
  CardLibrary calls(result.library->table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

  // The text still ends at the buffer's 257 bytes although more was written. The excess shows only
  // as overran in the record, so a caller that looks at the text alone does not learn of it.
  const TextResult version = calls.GetDLLVersion();
  EXPECT_EQ(version.text, std::string(257, 'V'));
  ASSERT_EQ(observer.records.size(), 1u);
  EXPECT_TRUE(observer.records[0].outputs.at(0).overran);
}

TEST(CardCallsTest, ReadCardWritesIntoTheCallersBufferOnly) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  std::array<char, kCardDataBufferSize> buffer;
  // The filler shows which bytes were written: "0001" and its NUL take five, and the '#' after
  // them and the one at the very end must remain. The buffer is therefore not cleared beforehand.
  buffer.fill('#');
  fake.read_card = {0, "0001"};
  EXPECT_EQ(calls.ReadCard(1, buffer), 0);
  EXPECT_EQ(std::string(buffer.data(), 6), std::string("0001\0#", 6));
  EXPECT_EQ(buffer.back(), '#');
}

TEST(CardCallsTest, TextsCrossAsGb2312BothWays) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  fake.guest_card = {0, "\xBF\xA8"};  // "卡"
  const TextResult result =
      calls.GuestCard(1, 2, 0, 3, 0, 0, "2501240915", "2501251234", "锁01");
  EXPECT_EQ(result.text, "卡");
  // Index 2 is the third text, as the six numbers are kept apart. The expected literal is split
  // because 0 and 1 are hexadecimal digits and would be drawn into the escape before them.
  EXPECT_EQ(fake.LastCall("GuestCard").texts.at(2),
            "\xCB\xF8"
            "01");
}

TEST(CardCallsTest, TextWithoutAGb2312FormIsNeverSent) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  RecordingObserver observer;
  calls.SetObserver(&observer);
  const TextResult result =
      calls.GuestCard(1, 2, 0, 3, 0, 0, "2501240915", "2501251234", "😀");
  EXPECT_FALSE(result.called);
  EXPECT_EQ(fake.CallCount("GuestCard"), 0);
  // A refused call is still reported, with called false, so the trace shows that it was tried.
  ASSERT_EQ(observer.records.size(), 1u);
  EXPECT_FALSE(observer.records[0].called);
}

TEST(CardCallsTest, BytesFromTheLibraryGoBackAsTheyCame) {
  // GB2312 "模", then bytes that are no GB2312 at all.
  const std::string bytes = "\xC4\xA3\xFF\x80\xB0";
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  // Statuses 2 and 3 tell the later calls apart, and show that a non-zero status still counts as
  // an answer and comes back unchanged.
  fake.card_type = {0, "6"};
  fake.guest_lock_no = {2, ""};
  fake.guest_etime = {3, ""};

  EXPECT_TRUE(
      calls.GetCardTypeByCardDataStr(LibraryText::FromLibrary(bytes)).called);
  EXPECT_EQ(
      calls.GetGuestLockNoByCardDataStr(5, LibraryText::FromLibrary(bytes))
          .status,
      2);
  EXPECT_EQ(calls.GetGuestETimeByCardDataStr(5, LibraryText::FromLibrary(bytes))
                .status,
            3);

  for (const char* function :
       {"GetCardTypeByCardDataStr", "GetGuestLockNoByCardDataStr",
        "GetGuestETimeByCardDataStr"}) {
    SCOPED_TRACE(function);
    // Decoding and encoding again could not bring back FF 80 B0, so equality here means the bytes
    // were carried through without conversion.
    EXPECT_EQ(fake.LastCall(function).texts, std::vector<std::string>{bytes});
  }
}

TEST(CardCallsTest, ProgramTextsCrossInGb2312OrNotAtAll) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

  // The same method takes raw library bytes or the program's own text; how the LibraryText was
  // made decides. Here "卡1" crosses as BF A8 31.
  EXPECT_TRUE(
      calls.GetCardTypeByCardDataStr(LibraryText::FromUtf8("卡1")).called);
  EXPECT_EQ(fake.LastCall("GetCardTypeByCardDataStr").texts,
            std::vector<std::string>{"\xBF\xA8"
                                     "1"});

  const LibraryText emoji = LibraryText::FromUtf8("😀");
  // A text that failed to convert can be recognised before any call is made with it.
  EXPECT_FALSE(emoji.sendable());
  EXPECT_FALSE(calls.GetCardTypeByCardDataStr(emoji).called);
  EXPECT_FALSE(calls.GetGuestLockNoByCardDataStr(1, emoji).called);
  EXPECT_FALSE(calls.GetGuestETimeByCardDataStr(1, emoji).called);
  // The 1 is the earlier call with "卡1"; the emoji added none.
  EXPECT_EQ(fake.CallCount("GetCardTypeByCardDataStr"), 1);
  EXPECT_EQ(fake.CallCount("GetGuestLockNoByCardDataStr"), 0);
  EXPECT_EQ(fake.CallCount("GetGuestETimeByCardDataStr"), 0);
  ASSERT_EQ(observer.records.size(), 4u);
  // Record 0 is the call that was sent, so the three refused ones start at 1. With no call made
  // there is no output to trace.
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(observer.records[i].function);
    EXPECT_FALSE(observer.records[i].called);
    EXPECT_TRUE(observer.records[i].outputs.empty());
  }
}

// --- The simulated encoder's controls -------------------------------------

// Runs each call on a thread of its own, as the windows do, and says it
// has not answered for two and then three seconds before it collects it.
class ThreadRunner : public CallRunner {
 public:
  // Blocks until the call has answered, so whatever the call refers to in the caller stays alive.
  // The launch policy forces a real thread; without it the call might be put off and run inside
  // get(). The notes for 2 and 3 seconds are given at once, with no sleeping, so each run yields
  // the same events even if the call is already done.
  std::int32_t Run(std::string_view function,
                   const std::function<std::int32_t()>& call,
                   const std::function<void(int)>& unanswered) override {
    functions.emplace_back(function);
    std::future<std::int32_t> answer = std::async(std::launch::async, call);
    unanswered(2);
    unanswered(3);
    return answer.get();
  }
  // Names in the order the calls came, kept as copies because Run receives only a view.
  std::vector<std::string> functions;
};

TEST(CallRunnerTest, EveryCallGoesThroughTheRunnerAndIsTracedAsWaiting) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  RecordingObserver observer;
  ThreadRunner runner;
  calls.SetObserver(&observer);
  calls.SetRunner(&runner);
  std::array<char, kCardDataBufferSize> buffer{};
  // A failing status with text in the buffer: the text must reach the caller's buffer even though
  // the call ran on another thread and did not succeed.
  fake.read_card = {1, "READ FAILED"};
  EXPECT_EQ(calls.ReadCard(1, buffer), 1);
  EXPECT_STREQ(buffer.data(), "READ FAILED");
  fake.initialize_usb = {0, ""};
  EXPECT_EQ(calls.InitializeUsb(1), 0);

  EXPECT_EQ(runner.functions,
            (std::vector<std::string>{"ReadCard", "initializeUSB"}));
  // The notes come before "answered" because the runner gives them before it returns, and the
  // record is reported only after that.
  EXPECT_EQ(observer.events,
            (std::vector<std::string>{
                "ReadCard waited 2 s", "ReadCard waited 3 s",
                "answered ReadCard", "initializeUSB waited 2 s",
                "initializeUSB waited 3 s", "answered initializeUSB"}));
  // A text that cannot be sent never reaches the runner.
  EXPECT_FALSE(
      calls.GuestCard(1, 2, 0, 1, 0, 0, "2501240915", "2501251234", "😀")
          .called);
  // Still the two earlier calls: the text is checked before the runner is asked, so no waiting is
  // shown for a call that is not made.
  EXPECT_EQ(runner.functions.size(), 2u);
}

// The name stands once and the seconds twice, in the Chinese and in the English half, so both must
// change together.
TEST(CallRunnerTest, UnansweredNoteNamesTheCallAndTheSeconds) {
  EXPECT_EQ(UnansweredNote("GuestCard", 7),
            "GuestCard 未应答，已等 7 秒[No answer for 7 s]");
}

// Both files load as complete card libraries, so loading alone cannot tell them apart. Of gives an
// empty result for a library without the controls, and callers must test it.
TEST(SimulatorControlsTest, AreFoundOnlyInTheSimulatedEncoder) {
  LoadResult simulator = LoadCardLibrary(build_paths::kSimulatedEncoder);
  ASSERT_TRUE(simulator.library) << simulator.error->Message();
  EXPECT_TRUE(SimulatorControls::Of(*simulator.library));
  LoadResult maker_like = LoadCardLibrary(build_paths::kTestDoubleComplete);
  ASSERT_TRUE(maker_like.library);
  EXPECT_FALSE(SimulatorControls::Of(*maker_like.library));
}

TEST(SimulatorControlsTest, TellTheSimulatorsMeaningOfEveryStatus) {
  LoadResult loaded = LoadCardLibrary(build_paths::kSimulatedEncoder);
  ASSERT_TRUE(loaded.library) << loaded.error->Message();
  const std::optional<SimulatorControls> controls =
      SimulatorControls::Of(*loaded.library);
  ASSERT_TRUE(controls);
  CardLibrary calls(loaded.library->table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

  // The port is not open yet: the simulator's own status, which the
  // program alone has no words for.
  const std::int32_t status = calls.Buzzer(1, 50);
  ASSERT_EQ(observer.records.size(), 1u);
  // Meanings() hands out a function of name and status, fed here with the name the observer
  // recorded, so traced names and the simulator's names have to agree.
  EXPECT_EQ(controls->Meanings()(observer.records[0].function, status),
            "Port not open (or a port other than 1)");

  EXPECT_EQ(controls->StatusMeaning("GetGuestLockNoByCardDataStr", 2),
            "A card of another hotel (coID does not match)");
  // Unknown pairs give no meaning at all rather than a general phrase, whether the function is
  // known and the status is not, or the name itself is unknown.
  EXPECT_EQ(controls->StatusMeaning("initializeUSB", 0), "Success");
  // A status it never returns from that function means nothing to it.
  EXPECT_EQ(controls->StatusMeaning("initializeUSB", -1), std::nullopt);
  EXPECT_EQ(controls->StatusMeaning("NoSuchFunction", 0), std::nullopt);
}

}  // namespace
}  // namespace cardlib
