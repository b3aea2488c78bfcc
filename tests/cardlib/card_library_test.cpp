#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/library_text.h"
#include "cardlib/simulator_controls.h"
#include "tests/fixtures/fake_card_library.h"
#include "tests/fixtures/recording_observer.h"

namespace cardlib {
namespace {

TEST(TextInBufferTest, StopsAtTheFirstNulOrTheEnd) {
  const char terminated[6] = {'a', 'b', '\0', 'c', 'd', '\0'};
  EXPECT_EQ(TextInBuffer(terminated, 6).bytes, "ab");
  EXPECT_TRUE(TextInBuffer(terminated, 6).terminated);
  const char full[3] = {'x', 'y', 'z'};
  EXPECT_EQ(TextInBuffer(full, 3).bytes, "xyz");
  EXPECT_FALSE(TextInBuffer(full, 3).terminated);
  EXPECT_EQ(TextInBuffer(nullptr, 3).bytes, "");
}

TEST(LoaderTest, BindsAllNineFunctionsOfACompleteLibrary) {
  LoadResult result = LoadCardLibrary(TEST_DOUBLE_COMPLETE);
  ASSERT_TRUE(result.library) << result.error->Message();
  EXPECT_NE(result.library->path().find("quabel_test_double"),
            std::string::npos);
  CardLibrary calls(result.library->table());
  EXPECT_EQ(calls.InitializeUsb(1), 0);
  EXPECT_EQ(calls.InitializeUsb(2), 3);
  // An export the library lacks is simply absent.
  EXPECT_EQ(result.library->FindSymbol("QuabelSim_DeckSize"), nullptr);
}

TEST(LoaderTest, RefusesALibraryWithoutOneFunctionAndNamesIt) {
  LoadResult result = LoadCardLibrary(TEST_DOUBLE_WITHOUT_ETIME);
  ASSERT_FALSE(result.library);
  ASSERT_TRUE(result.error);
  EXPECT_EQ(result.error->missing_function, "GetGuestETimeByCardDataStr");
  EXPECT_NE(result.error->Message().find("GetGuestETimeByCardDataStr"),
            std::string::npos);
  EXPECT_NE(result.error->Message().find("quabel_test_double_without_etime"),
            std::string::npos);
}

TEST(LoaderTest, ReportsAMissingLibraryByName) {
  LoadResult result = LoadCardLibrary("libQuabelNowhere.so");
  ASSERT_TRUE(result.error);
  EXPECT_TRUE(result.error->missing_function.empty());
  EXPECT_NE(result.error->Message().find("libQuabelNowhere.so"),
            std::string::npos);
}

using fakes::RecordingObserver;

TEST(CardCallsTest, UnterminatedAnswerIsReadToTheBufferEndAndTraced) {
  LoadResult result = LoadCardLibrary(TEST_DOUBLE_COMPLETE);
  ASSERT_TRUE(result.library);
  CardLibrary calls(result.library->table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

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
  LoadResult result = LoadCardLibrary(TEST_DOUBLE_COMPLETE);
  ASSERT_TRUE(result.library);
  CardLibrary calls(result.library->table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

  const TextResult version = calls.GetDLLVersion();
  EXPECT_EQ(version.text, std::string(257, 'V'));
  ASSERT_EQ(observer.records.size(), 1u);
  EXPECT_TRUE(observer.records[0].outputs.at(0).overran);
}

TEST(CardCallsTest, ReadCardWritesIntoTheCallersBufferOnly) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  std::array<char, kCardDataBufferSize> buffer;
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
  ASSERT_EQ(observer.records.size(), 1u);
  EXPECT_FALSE(observer.records[0].called);
}

TEST(CardCallsTest, BytesFromTheLibraryGoBackAsTheyCame) {
  // GB2312 "模", then bytes that are no GB2312 at all.
  const std::string bytes = "\xC4\xA3\xFF\x80\xB0";
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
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
    EXPECT_EQ(fake.LastCall(function).texts, std::vector<std::string>{bytes});
  }
}

TEST(CardCallsTest, ProgramTextsCrossInGb2312OrNotAtAll) {
  fakes::FakeCardLibrary fake;
  CardLibrary calls(fake.table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

  EXPECT_TRUE(
      calls.GetCardTypeByCardDataStr(LibraryText::FromUtf8("卡1")).called);
  EXPECT_EQ(fake.LastCall("GetCardTypeByCardDataStr").texts,
            std::vector<std::string>{"\xBF\xA8"
                                     "1"});

  const LibraryText emoji = LibraryText::FromUtf8("😀");
  EXPECT_FALSE(emoji.sendable());
  EXPECT_FALSE(calls.GetCardTypeByCardDataStr(emoji).called);
  EXPECT_FALSE(calls.GetGuestLockNoByCardDataStr(1, emoji).called);
  EXPECT_FALSE(calls.GetGuestETimeByCardDataStr(1, emoji).called);
  EXPECT_EQ(fake.CallCount("GetCardTypeByCardDataStr"), 1);
  EXPECT_EQ(fake.CallCount("GetGuestLockNoByCardDataStr"), 0);
  EXPECT_EQ(fake.CallCount("GetGuestETimeByCardDataStr"), 0);
  ASSERT_EQ(observer.records.size(), 4u);
  for (std::size_t i = 1; i < 4; ++i) {
    SCOPED_TRACE(observer.records[i].function);
    EXPECT_FALSE(observer.records[i].called);
    EXPECT_TRUE(observer.records[i].outputs.empty());
  }
}

// --- The simulated encoder's controls -------------------------------------

TEST(SimulatorControlsTest, AreFoundOnlyInTheSimulatedEncoder) {
  LoadResult simulator = LoadCardLibrary(SIMULATED_ENCODER);
  ASSERT_TRUE(simulator.library) << simulator.error->Message();
  EXPECT_TRUE(SimulatorControls::Find(
      [&](const char* name) { return simulator.library->FindSymbol(name); }));
  LoadResult maker_like = LoadCardLibrary(TEST_DOUBLE_COMPLETE);
  ASSERT_TRUE(maker_like.library);
  EXPECT_FALSE(SimulatorControls::Find(
      [&](const char* name) { return maker_like.library->FindSymbol(name); }));
}

TEST(SimulatorControlsTest, TellTheSimulatorsMeaningOfEveryStatus) {
  LoadResult loaded = LoadCardLibrary(SIMULATED_ENCODER);
  ASSERT_TRUE(loaded.library) << loaded.error->Message();
  const std::optional<SimulatorControls> controls = SimulatorControls::Find(
      [&](const char* name) { return loaded.library->FindSymbol(name); });
  ASSERT_TRUE(controls);
  CardLibrary calls(loaded.library->table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

  // The port is not open yet: the simulator's own status, which the
  // program alone has no words for.
  const std::int32_t status = calls.Buzzer(1, 50);
  ASSERT_EQ(observer.records.size(), 1u);
  EXPECT_EQ(controls->Meanings()(observer.records[0].function, status),
            "Port not open (or a port other than 1)");

  EXPECT_EQ(controls->StatusMeaning("GetGuestLockNoByCardDataStr", 2),
            "A card of another hotel (coID does not match)");
  EXPECT_EQ(controls->StatusMeaning("initializeUSB", 0), "Success");
  // A status it never returns from that function means nothing to it.
  EXPECT_EQ(controls->StatusMeaning("initializeUSB", -1), std::nullopt);
  EXPECT_EQ(controls->StatusMeaning("NoSuchFunction", 0), std::nullopt);
}

}  // namespace
}  // namespace cardlib
