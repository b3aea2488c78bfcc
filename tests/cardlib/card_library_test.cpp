#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cardlib/card_calls.h"
#include "cardlib/library_loader.h"
#include "cardlib/library_text.h"
#include "tests/fixtures/fake_card_library.h"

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

class RecordingObserver : public CallObserver {
 public:
  void OnCall(const CallRecord& record) override { records.push_back(record); }
  std::vector<CallRecord> records;
};

TEST(CardCallsTest, UnterminatedAnswerIsReadToTheBufferEndAndTraced) {
  LoadResult result = LoadCardLibrary(TEST_DOUBLE_COMPLETE);
  ASSERT_TRUE(result.library);
  CardLibrary calls(result.library->table());
  RecordingObserver observer;
  calls.SetObserver(&observer);

  const TextResult lock_no = calls.GetGuestLockNoByCardDataStr(7, "CARD");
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
  EXPECT_EQ(result.status, kTextNotEncodable);
  EXPECT_EQ(fake.CallCount("GuestCard"), 0);
  ASSERT_EQ(observer.records.size(), 1u);
  EXPECT_FALSE(observer.records[0].called);
}

}  // namespace
}  // namespace cardlib
