// The simulated encoder through its exported C functions, as a caller of the
// library uses it.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <fstream>
#include <future>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "abi/quabel.h"
#include "abi/quabel_calls.h"
#include "abi/quabel_sim.h"
#include "platform/gb2312.h"
#include "tests/fixtures/build_paths.h"

namespace {

// The one port number the simulated encoder accepts; the tests use 0 and 2 as ports that do not
// exist.
constexpr int kPort = 1;
// In hex this is 0x12345, so a card carries it as 01 in characters 9-10 and 2345 in the low 14
// bits of characters 11-14.
constexpr int kDemoHotel = 74565;    // the start card's hotel
constexpr int kOtherHotel = 459043;  // the other hotel of the deck
constexpr int kStartCard = 0;
constexpr int kBlankCard = 1;
constexpr int kOtherHotelCard = 2;
constexpr int kMasterCard = 3;
constexpr int kLargerM1Card = 4;
constexpr int kCardWithoutM1Id = 5;

// Characters first..last (1-based) of a card string.
std::string Field(const std::string& text, std::size_t first,
                  std::size_t last) {
  // Without this check substr would throw for a start beyond the end, and a card that came back
  // too short would end the test with an exception instead of a failed comparison. A last position
  // beyond the end is simply cut. Positions count from 1, so first must not be 0.
  if (first > text.size()) return "";
  return text.substr(first - 1, last - first + 1);
}

// The hotel identifier as the program computes it from 9-10 and 11-14.
long HotelIdOf(const std::string& card) {
  // The fields are hex digits. For hotel 74565 they give high = 0x01 and, with a flag bit set, for
  // example low = 0x6345 = 25413. The remainder by 16384 drops the two bits above the lower 14 and
  // leaves 9029, and 65536 + 9029 = 74565.
  const long high = std::stol(Field(card, 9, 10), nullptr, 16);
  const long low = std::stol(Field(card, 11, 14), nullptr, 16);
  return high * 65536 + low % 16384;
}

// A card string in lower case: the same digits, yet not what the encoder
// writes.
std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(c));
  return text;
}

// Outcome of a GuestCard or CardErase call: its status and the text left in the output buffer,
// which the tests expect to be empty after a refusal.
struct WriteResult {
  int status;
  std::string data;
};

// Shared base of the tests. The simulator keeps one state for the whole process, with no handle to
// pass around, so the helpers are static and isolation between tests rests on the reset in SetUp.
class SimulatorTest : public ::testing::Test {
 protected:
  // Puts the start card back in the field, closes the port and drops faults and deck changes left
  // by the test before. Each test that talks to the encoder must therefore open the port itself.
  void SetUp() override { QuabelSim_Reset(); }

  // ASSERT needs a function returning void, and a failure here leaves only this helper: the
  // calling test goes on and its card calls then fail on their own.
  static void OpenPort() { ASSERT_EQ(initializeUSB(kPort), 0); }

  // Reads the card in the field and expects status 0. That also holds for an empty field, so a
  // successful read does not prove that a card is there. EXPECT is used because ASSERT cannot
  // stand in a function that returns a value.
  static std::string ReadOk() {
    char buf[QUABEL_CARD_DATA_BUFFER_SIZE];
    const int status = ReadCard(kPort, buf);
    EXPECT_EQ(status, 0);
    return buf;
  }

  // Takes the string from the deck through a control function, so it works with the port closed
  // and gives the tests something to compare a ReadCard answer with.
  static std::string DeckData(int index) {
    char buf[QUABEL_CARD_DATA_BUFFER_SIZE];
    EXPECT_LT(QuabelSim_CardData(index, buf, sizeof buf),
              static_cast<int>(sizeof buf));
    return buf;
  }

  // Only the hotel and lock number must be given; the defaults are a valid stay. The order here is
  // lock, checkout, issue, while GuestCard takes issue, checkout, lock, so keep the two apart when
  // adding arguments.
  static WriteResult Write(int co_id, const char* lock_no,
                           const char* checkout = "3012311200",
                           const char* issue = "2501011400", int dai = 1) {
    char buf[QUABEL_TEXT_BUFFER_SIZE];
    // The filler makes an empty result meaningful: data can equal "" only if the library itself
    // put a terminator at the start of the buffer.
    std::memset(buf, 'x', sizeof buf);
    const int status =
        GuestCard(kPort, co_id, 0, dai, 0, 0, issue, checkout, lock_no, buf);
    return {status, buf};
  }

  // Counterpart of Write for CardErase, with the same filler so that an emptied buffer can be told
  // from an untouched one.
  static WriteResult Erase(int co_id) {
    char buf[QUABEL_TEXT_BUFFER_SIZE];
    std::memset(buf, 'x', sizeof buf);
    const int status = CardErase(kPort, co_id, buf);
    return {status, buf};
  }

  // Copies the buffer out whatever the status is, so it relies on the decoder leaving a terminated
  // string after a refusal too. Anything the caller had in out is replaced.
  static int LockNo(int co_id, const char* card, std::string* out) {
    char buf[QUABEL_SHORT_BUFFER_SIZE];
    const int status = GetGuestLockNoByCardDataStr(co_id, card, buf);
    *out = buf;
    return status;
  }

  // Same contract as LockNo, for the checkout time, which comes back as ten digits in the order
  // year, month, day, hour, minute.
  static int Checkout(int co_id, const char* card, std::string* out) {
    char buf[QUABEL_SHORT_BUFFER_SIZE];
    const int status = GetGuestETimeByCardDataStr(co_id, card, buf);
    *out = buf;
    return status;
  }
};

TEST_F(SimulatorTest, CardCallsAnswerPortNotOpenUntilPortOneIsOpened) {
  char buf[QUABEL_TEXT_BUFFER_SIZE];
  // Makes the four calls that need an open port, in the order written, since a braced list is
  // evaluated from left to right. As a lambda it can be run again after the failed attempts to
  // open a port.
  const auto card_calls = [&buf]() {
    return std::vector<int>{Buzzer(kPort, 100), ReadCard(kPort, buf),
                            GuestCard(kPort, kDemoHotel, 0, 1, 0, 0,
                                      "2501011400", "2501021200", "0101", buf),
                            CardErase(kPort, kDemoHotel, buf)};
  };
  const std::vector<int> all_not_open(4, QUABEL_SIM_PORT_NOT_OPEN);
  EXPECT_EQ(card_calls(), all_not_open);

  // A refused port number must not leave the encoder open as a side effect, which the repeated
  // card calls below check.
  EXPECT_EQ(initializeUSB(2), QUABEL_SIM_NO_SUCH_PORT);
  EXPECT_EQ(initializeUSB(0), QUABEL_SIM_NO_SUCH_PORT);
  EXPECT_EQ(card_calls(), all_not_open);

  EXPECT_EQ(initializeUSB(kPort), 0);
  EXPECT_EQ(initializeUSB(kPort), 0);  // opening twice is fine
  EXPECT_EQ(Buzzer(kPort, 100), 0);
  // Opening port 1 opens that port alone; a call naming another port is still answered as not
  // open.
  EXPECT_EQ(Buzzer(2, 100), QUABEL_SIM_PORT_NOT_OPEN);

  // A reset closes the port again, so a caller has to call initializeUSB once more after it.
  QuabelSim_Reset();
  EXPECT_EQ(Buzzer(kPort, 100), QUABEL_SIM_PORT_NOT_OPEN);
}

TEST_F(SimulatorTest, StartCardIsTheDemoHotelsGuestCard) {
  OpenPort();
  const std::string card = ReadOk();
  EXPECT_EQ(card.size(), 92u);
  EXPECT_EQ(Field(card, 5, 6), "01");
  EXPECT_EQ(Field(card, 77, 80), "0400");
  EXPECT_EQ(HotelIdOf(card), kDemoHotel);
  // One of the two flag bits above the hotel's 14 is set on this card.
  EXPECT_GE(std::stol(Field(card, 11, 14), nullptr, 16), 0x4000);
  // Character 25 holds the card type, the same letter or digit that GetCardTypeByCardDataStr
  // reports below.
  EXPECT_EQ(Field(card, 25, 25), "6");
  EXPECT_EQ(QuabelSim_CardInField(), kStartCard);
  EXPECT_EQ(card, DeckData(kStartCard));

  char code = '?';
  EXPECT_EQ(GetCardTypeByCardDataStr(card.c_str(), &code), 0);
  EXPECT_EQ(code, '6');
  std::string lock_no, checkout;
  EXPECT_EQ(LockNo(kDemoHotel, card.c_str(), &lock_no), 0);
  EXPECT_EQ(lock_no, "01020A");
  EXPECT_EQ(Checkout(kDemoHotel, card.c_str(), &checkout), 0);
  // Only the form of the start card's checkout is pinned here, ten digits and nothing else. Exact
  // values are checked on cards the tests write themselves.
  EXPECT_EQ(checkout.size(), 10u);
  EXPECT_EQ(checkout.find_first_not_of("0123456789"), std::string::npos);
}

// Expected properties of one card of the deck as it stands after a reset.
struct DeckCase {
  int index;
  char type;
  std::string m1_kind;  // 77-80
  long hotel;           // -1: no hotel (blank)
};

// Inherits the reset from SimulatorTest, so each parameter starts from a fresh deck and a closed
// port.
class DeckTest : public SimulatorTest,
                 public ::testing::WithParamInterface<DeckCase> {};

TEST_P(DeckTest, CardHasItsKindTypeAndHotel) {
  const DeckCase& c = GetParam();
  // Laying a card is a control function and needs no open port, so it may come before OpenPort.
  ASSERT_EQ(QuabelSim_PutCard(c.index), 0);
  OpenPort();
  const std::string card = ReadOk();
  EXPECT_EQ(card, DeckData(c.index));
  EXPECT_EQ(Field(card, 5, 6), "01");
  EXPECT_EQ(Field(card, 77, 80), c.m1_kind);
  char code = '?';
  // Stops here on failure, because the type code compared next would still be the placeholder.
  ASSERT_EQ(GetCardTypeByCardDataStr(card.c_str(), &code), 0);
  EXPECT_EQ(code, c.type);
  EXPECT_EQ(Field(card, 25, 25), std::string(1, c.type));
  // A blank card has FFFFFFFF where others have type and serial, which is also why its type reads
  // as F. Its hotel characters are not checked, since it belongs to no hotel.
  if (c.hotel < 0) {
    EXPECT_EQ(Field(card, 25, 32), "FFFFFFFF");
  } else {
    EXPECT_EQ(HotelIdOf(card), c.hotel);
  }
}

// Covers the six cards of the deck. Three features vary: the type (guest 6, blank F, master B),
// the hotel, and the chip characters 77-80, which differ on the last two cards only.
INSTANTIATE_TEST_SUITE_P(
    Deck, DeckTest,
    ::testing::Values(DeckCase{kStartCard, '6', "0400", kDemoHotel},
                      DeckCase{kBlankCard, 'F', "0400", -1},
                      DeckCase{kOtherHotelCard, '6', "0400", kOtherHotel},
                      DeckCase{kMasterCard, 'B', "0400", kDemoHotel},
                      DeckCase{kLargerM1Card, '6', "0200", kDemoHotel},
                      DeckCase{kCardWithoutM1Id, '6', "0044", kDemoHotel}));

// Parameter is the deck index of a card that the demo hotel may write.
class WritableCardTest : public SimulatorTest,
                         public ::testing::WithParamInterface<int> {};

TEST_P(WritableCardTest, GuestCardWritesWhatTheDecodersGiveBack) {
  ASSERT_EQ(QuabelSim_PutCard(GetParam()), 0);
  OpenPort();
  const std::string before = ReadOk();

  // The checkout differs from the default of Write by one minute, so a decoder giving back some
  // fixed or default time would be noticed.
  const WriteResult written = Write(kDemoHotel, "0808", "3012311159");
  ASSERT_EQ(written.status, 0);
  EXPECT_EQ(ReadOk(), written.data);
  // The write replaces type and serial in 25-32 but must leave 77-88 alone, as those belong to the
  // chip and not to the guest data. On the blank card the old value here is FFFFFFFF.
  EXPECT_NE(Field(written.data, 25, 32), Field(before, 25, 32));
  EXPECT_EQ(Field(written.data, 25, 25), "6");
  EXPECT_EQ(Field(written.data, 77, 88), Field(before, 77, 88));
  EXPECT_EQ(HotelIdOf(written.data), kDemoHotel);

  std::string lock_no, checkout;
  EXPECT_EQ(LockNo(kDemoHotel, written.data.c_str(), &lock_no), 0);
  EXPECT_EQ(lock_no, "0808");
  EXPECT_EQ(Checkout(kDemoHotel, written.data.c_str(), &checkout), 0);
  EXPECT_EQ(checkout, "3012311159");
}

// The blank card and the demo hotel's three guest cards. The other hotel's card and the master
// card are left out because GuestCard refuses them, each with its own status.
INSTANTIATE_TEST_SUITE_P(Deck, WritableCardTest,
                         ::testing::Values(kStartCard, kBlankCard,
                                           kLargerM1Card, kCardWithoutM1Id));

TEST_F(SimulatorTest, EachWriteGetsANewSerial) {
  OpenPort();
  // Both writes get identical arguments, so a difference in 25-32 can come only from the serial.
  const WriteResult first = Write(kDemoHotel, "0101");
  const WriteResult second = Write(kDemoHotel, "0101");
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(second.status, 0);
  EXPECT_NE(Field(first.data, 25, 32), Field(second.data, 25, 32));
}

TEST_F(SimulatorTest, AnotherHotelsCardIsNeitherDecodedNorWrittenNorErased) {
  ASSERT_EQ(QuabelSim_PutCard(kOtherHotelCard), 0);
  OpenPort();
  const std::string card = ReadOk();
  // The marker shows that the decoder empties the output on a refusal: were the old text kept, the
  // comparison with "" would fail.
  std::string text = "untouched";
  // The decoders report a foreign card as 2, while write and erase use the simulator's own status
  // for the same situation.
  EXPECT_EQ(LockNo(kDemoHotel, card.c_str(), &text), 2);
  EXPECT_EQ(text, "");
  EXPECT_EQ(Checkout(kDemoHotel, card.c_str(), &text), 2);
  // The right hotel number decodes the very same string, which shows that the refusals come from
  // the hotel and not from a damaged card.
  EXPECT_EQ(LockNo(kOtherHotel, card.c_str(), &text), 0);
  EXPECT_EQ(text, "0305");

  const WriteResult write = Write(kDemoHotel, "0101");
  EXPECT_EQ(write.status, QUABEL_SIM_CARD_OF_OTHER_HOTEL);
  EXPECT_EQ(write.data, "");
  const WriteResult erase = Erase(kDemoHotel);
  EXPECT_EQ(erase.status, QUABEL_SIM_CARD_OF_OTHER_HOTEL);
  EXPECT_EQ(erase.data, "");
  // The card still reads as before, so neither refusal changed part of it.
  EXPECT_EQ(ReadOk(), card);
}

TEST_F(SimulatorTest, NonGuestCardsDecodeAsNotAGuestCard) {
  // Works on strings from the deck alone: decoding needs neither an open port nor the card in the
  // field.
  for (int index : {kMasterCard, kBlankCard}) {
    SCOPED_TRACE(index);
    const std::string card = DeckData(index);
    std::string text;
    EXPECT_EQ(LockNo(kDemoHotel, card.c_str(), &text), 3);
    EXPECT_EQ(Checkout(kDemoHotel, card.c_str(), &text), 3);
    // A blank card has no hotel, so any hotel gets 3 too.
    if (index == kBlankCard) {
      EXPECT_EQ(LockNo(kOtherHotel, card.c_str(), &text), 3);
    }
  }
}

TEST_F(SimulatorTest, MasterCardIsNotOverwrittenButCanBeErased) {
  ASSERT_EQ(QuabelSim_PutCard(kMasterCard), 0);
  OpenPort();
  const std::string card = ReadOk();
  const WriteResult write = Write(kDemoHotel, "0101");
  EXPECT_EQ(write.status, QUABEL_SIM_CARD_NOT_WRITABLE);
  EXPECT_EQ(write.data, "");
  EXPECT_EQ(ReadOk(), card);
  // Erasing is allowed where writing is not, given the hotel the card belongs to. To reuse a
  // master card for a guest it has to be erased first.
  EXPECT_EQ(Erase(kDemoHotel).status, 0);
}

TEST_F(SimulatorTest, EveryOneCharacterChangeMakesTheStringInvalid) {
  const std::string card = DeckData(kStartCard);
  // Each of the 92 positions is replaced in turn, which makes 5 or 6 edited strings per position.
  // No single change may slip through, whichever field it hits, so a caller can count on status 1
  // for a mistyped character.
  for (std::size_t i = 0; i < card.size(); ++i) {
    // Four valid digits, one lower-case digit and one letter that is no hex digit. Putting 'a' in
    // place of 'A' keeps the value and still has to be refused.
    for (char replacement : {'0', '7', 'A', 'F', 'a', 'Z'}) {
      // Replacing a character by itself would leave the valid string, which decodes with status 0.
      if (card[i] == replacement) continue;
      std::string edited = card;
      edited[i] = replacement;
      SCOPED_TRACE(edited);
      char code = '?';
      EXPECT_EQ(GetCardTypeByCardDataStr(edited.c_str(), &code), 1);
      // On an invalid string the type code is left as the caller set it, so callers must look at
      // the status before using it.
      EXPECT_EQ(code, '?');
      std::string text;
      EXPECT_EQ(LockNo(kDemoHotel, edited.c_str(), &text), 1);
      EXPECT_EQ(Checkout(kDemoHotel, edited.c_str(), &text), 1);
    }
  }
}

TEST_F(SimulatorTest, MalformedStringsAreInvalid) {
  const std::string card = DeckData(kStartCard);
  std::string lower = card;
  for (char& c : lower) c = static_cast<char>(std::tolower(c));
  // Besides the empty string these are one character too short (91), one too long (93), the right
  // digits in lower case, and two uniform strings of other lengths, 32 and 128.
  const std::vector<std::string> malformed = {
      "",
      card.substr(0, 91),
      card + "0",
      lower,
      "00000000000000000000000000000000",
      std::string(128, 'F')};
  for (const std::string& text : malformed) {
    SCOPED_TRACE(text);
    char code = '?';
    EXPECT_EQ(GetCardTypeByCardDataStr(text.c_str(), &code), 1);
    EXPECT_EQ(code, '?');
    std::string out;
    EXPECT_EQ(LockNo(kDemoHotel, text.c_str(), &out), 1);
    EXPECT_EQ(Checkout(kDemoHotel, text.c_str(), &out), 1);
  }
}

TEST_F(SimulatorTest, EraseLeavesABlankCardOnTheSameChip) {
  OpenPort();
  const std::string before = ReadOk();
  const WriteResult erased = Erase(kDemoHotel);
  ASSERT_EQ(erased.status, 0);
  EXPECT_EQ(Field(erased.data, 25, 32), "FFFFFFFF");
  // Erasing is a change of content, not of card: the chip characters stay those of the card in the
  // field, here the start card.
  EXPECT_EQ(Field(erased.data, 77, 88), Field(before, 77, 88));
  // Nothing of the guest card survives: up to the chip ID it is the blank
  // card of the deck.
  EXPECT_EQ(Field(erased.data, 1, 76), Field(DeckData(kBlankCard), 1, 76));
  EXPECT_EQ(ReadOk(), erased.data);
  char code = '?';
  EXPECT_EQ(GetCardTypeByCardDataStr(erased.data.c_str(), &code), 0);
  EXPECT_EQ(code, 'F');
  // A blank card erases fine, whatever hotel asks.
  const WriteResult again = Erase(kOtherHotel);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.data, erased.data);
}

// One GuestCard call with a single unacceptable value and the status that names it. The other
// values are valid, so the expected status does not depend on the order in which the library
// checks them.
struct RefusedCase {
  const char* name;
  int co_id;
  int dai;
  const char* issue;
  const char* checkout;
  const char* lock_no;
  int expected;
};

class RefusedValueTest : public SimulatorTest,
                         public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedValueTest, IsRefusedWithItsStatusAndNothingIsWritten) {
  const RefusedCase& c = GetParam();
  // Runs on a used and on a blank card, since the verdict on a value must not depend on what lies
  // in the field. The second OpenPort in the loop is harmless, as opening an open port succeeds.
  for (int index : {kStartCard, kBlankCard}) {
    SCOPED_TRACE(index);
    ASSERT_EQ(QuabelSim_PutCard(index), 0);
    OpenPort();
    const std::string before = ReadOk();
    const WriteResult result =
        Write(c.co_id, c.lock_no, c.checkout, c.issue, c.dai);
    EXPECT_EQ(result.status, c.expected);
    EXPECT_EQ(result.data, "");
    // A refused value must be noticed before anything is written, so the card reads exactly as
    // before.
    EXPECT_EQ(ReadOk(), before);
  }
}

// A valid one-night stay, 1 January 2025 14:00 to 2 January 12:00, used wherever the times are not
// what a case is about.
constexpr const char* kIssue = "2501011400";
constexpr const char* kOut = "2501021200";
// Four bytes in GB2312, well within the eight characters allowed, so it is refused for its
// characters and not for its length.
const char kGbLock[] = "\xB7\xBF\xBC\xE4";  // two Chinese characters

// Values just outside each limit. The largest hotel is 0xFF3FFF. 0x1000000 has bits 14 and 15
// clear, so only a range check catches it, while 0x12345 with bit 14 set becomes 0x16345, in range
// but using a flag bit. Times must be ten digits and a real date: 250229 fails because 2025 is no
// leap year, "25O1011400" contains the letter O, and "+501021200" has the right length but starts
// with a sign.
INSTANTIATE_TEST_SUITE_P(
    Values, RefusedValueTest,
    ::testing::Values(
        RefusedCase{"NegativeHotel", -1, 1, kIssue, kOut, "0101",
                    QUABEL_SIM_BAD_HOTEL_ID},
        RefusedCase{"HotelAboveMax", 0xFF4000, 1, kIssue, kOut, "0101",
                    QUABEL_SIM_BAD_HOTEL_ID},
        RefusedCase{"HotelPast24Bits", 0x1000000, 1, kIssue, kOut, "0101",
                    QUABEL_SIM_BAD_HOTEL_ID},
        RefusedCase{"HotelBit14", kDemoHotel | 0x4000, 1, kIssue, kOut, "0101",
                    QUABEL_SIM_BAD_HOTEL_ID},
        RefusedCase{"HotelBit15", kDemoHotel | 0x8000, 1, kIssue, kOut, "0101",
                    QUABEL_SIM_BAD_HOTEL_ID},
        RefusedCase{"DaiNegative", kDemoHotel, -1, kIssue, kOut, "0101",
                    QUABEL_SIM_BAD_DAI},
        RefusedCase{"Dai256", kDemoHotel, 256, kIssue, kOut, "0101",
                    QUABEL_SIM_BAD_DAI},
        RefusedCase{"LockEmpty", kDemoHotel, 1, kIssue, kOut, "",
                    QUABEL_SIM_BAD_LOCK_NUMBER},
        RefusedCase{"LockNineChars", kDemoHotel, 1, kIssue, kOut, "123456789",
                    QUABEL_SIM_BAD_LOCK_NUMBER},
        RefusedCase{"LockDash", kDemoHotel, 1, kIssue, kOut, "01-02",
                    QUABEL_SIM_BAD_LOCK_NUMBER},
        RefusedCase{"LockSpace", kDemoHotel, 1, kIssue, kOut, "01 02",
                    QUABEL_SIM_BAD_LOCK_NUMBER},
        RefusedCase{"LockChinese", kDemoHotel, 1, kIssue, kOut, kGbLock,
                    QUABEL_SIM_BAD_LOCK_NUMBER},
        RefusedCase{"LockNull", kDemoHotel, 1, kIssue, kOut, nullptr,
                    QUABEL_SIM_BAD_LOCK_NUMBER},
        RefusedCase{"IssueNineDigits", kDemoHotel, 1, "250101140", kOut, "0101",
                    QUABEL_SIM_BAD_ISSUE_TIME},
        RefusedCase{"IssueElevenDigits", kDemoHotel, 1, "25010114000", kOut,
                    "0101", QUABEL_SIM_BAD_ISSUE_TIME},
        RefusedCase{"IssueLetter", kDemoHotel, 1, "25O1011400", kOut, "0101",
                    QUABEL_SIM_BAD_ISSUE_TIME},
        RefusedCase{"IssueMonth13", kDemoHotel, 1, "2513011400", kOut, "0101",
                    QUABEL_SIM_BAD_ISSUE_TIME},
        RefusedCase{"IssueDay0", kDemoHotel, 1, "2501001400", kOut, "0101",
                    QUABEL_SIM_BAD_ISSUE_TIME},
        RefusedCase{"IssueNull", kDemoHotel, 1, nullptr, kOut, "0101",
                    QUABEL_SIM_BAD_ISSUE_TIME},
        RefusedCase{"CheckoutFeb29NoLeap", kDemoHotel, 1, kIssue, "2502291200",
                    "0101", QUABEL_SIM_BAD_CHECKOUT_TIME},
        RefusedCase{"CheckoutApril31", kDemoHotel, 1, kIssue, "2504311200",
                    "0101", QUABEL_SIM_BAD_CHECKOUT_TIME},
        RefusedCase{"CheckoutHour24", kDemoHotel, 1, kIssue, "2501022400",
                    "0101", QUABEL_SIM_BAD_CHECKOUT_TIME},
        RefusedCase{"CheckoutMinute60", kDemoHotel, 1, kIssue, "2501021260",
                    "0101", QUABEL_SIM_BAD_CHECKOUT_TIME},
        RefusedCase{"CheckoutSigned", kDemoHotel, 1, kIssue, "+501021200",
                    "0101", QUABEL_SIM_BAD_CHECKOUT_TIME},
        RefusedCase{"CheckoutNull", kDemoHotel, 1, kIssue, nullptr, "0101",
                    QUABEL_SIM_BAD_CHECKOUT_TIME}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) {
      // Becomes part of the test's name, for which GoogleTest takes only letters, digits and
      // underscores and wants no duplicates; name new cases accordingly.
      return info.param.name;
    });

// Values at the edge of what GuestCard accepts. There is no issue time because the test passes
// kIssue for all of them.
struct AcceptedCase {
  const char* name;
  int co_id;
  int dai;
  const char* checkout;
  const char* lock_no;
};

class AcceptedEdgeTest : public SimulatorTest,
                         public ::testing::WithParamInterface<AcceptedCase> {};

TEST_P(AcceptedEdgeTest, IsStoredAndDecodedUnchanged) {
  const AcceptedCase& c = GetParam();
  // Starts from a blank card so that any hotel number may write; a guest card of the demo hotel
  // would be refused to the others.
  ASSERT_EQ(QuabelSim_PutCard(kBlankCard), 0);
  OpenPort();
  const WriteResult result =
      Write(c.co_id, c.lock_no, c.checkout, kIssue, c.dai);
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(HotelIdOf(result.data), c.co_id);
  // dai is stored as two hex digits in 43-44, which explains the limit of 255. The value 16 has to
  // appear as 10, so storing it in decimal would fail here.
  EXPECT_EQ(std::stoi(Field(result.data, 43, 44), nullptr, 16), c.dai);
  std::string lock_no, checkout;
  EXPECT_EQ(LockNo(c.co_id, result.data.c_str(), &lock_no), 0);
  EXPECT_EQ(lock_no, c.lock_no);
  EXPECT_EQ(Checkout(c.co_id, result.data.c_str(), &checkout), 0);
  EXPECT_EQ(checkout, c.checkout);
}

// 0xFF3FFF and 0x3FFF fill all 14 low bits, and 29 February 2024 is a real leap day. Lock numbers
// of one and of eight characters keep their letter case and leading zeros. Two checkouts,
// 2402291200 and 0001010000, lie before the issue time of 2501011400 and are still accepted:
// GuestCard does not compare the two times.
INSTANTIATE_TEST_SUITE_P(
    Values, AcceptedEdgeTest,
    ::testing::Values(
        AcceptedCase{"MaxHotel", 0xFF3FFF, 255, "9912312359", "Ab12Cd34"},
        AcceptedCase{"HotelZero", 0, 0, "2402291200", "7"},
        AcceptedCase{"LockAllZeros", 0x3FFF, 16, "0001010000", "00000000"}),
    [](const ::testing::TestParamInfo<AcceptedCase>& info) {
      return info.param.name;
    });

TEST_F(SimulatorTest, DeckKeepsWrittenAndErasedCards) {
  OpenPort();
  ASSERT_EQ(QuabelSim_PutCard(kBlankCard), 0);
  const WriteResult written = Write(kDemoHotel, "0404");
  ASSERT_EQ(written.status, 0);
  ASSERT_EQ(QuabelSim_PutCard(kStartCard), 0);
  const WriteResult erased = Erase(kDemoHotel);
  ASSERT_EQ(erased.status, 0);

  // Taking the card out of the field and laying others must not lose changes: the deck stores the
  // written state, and both cards are read back below.
  ASSERT_EQ(QuabelSim_PutCard(-1), 0);
  ASSERT_EQ(QuabelSim_PutCard(kBlankCard), 0);
  EXPECT_EQ(ReadOk(), written.data);
  EXPECT_EQ(DeckData(kBlankCard), written.data);
  ASSERT_EQ(QuabelSim_PutCard(kStartCard), 0);
  EXPECT_EQ(ReadOk(), erased.data);

  // Only a reset restores the deck: the written card is blank again and the erased one is a guest
  // card again.
  QuabelSim_Reset();
  EXPECT_NE(DeckData(kBlankCard), written.data);
  EXPECT_EQ(Field(DeckData(kBlankCard), 25, 32), "FFFFFFFF");
  EXPECT_EQ(Field(DeckData(kStartCard), 25, 25), "6");
}

TEST_F(SimulatorTest, ReadFaultFailsEveryCardAccess) {
  OpenPort();
  const std::string card = ReadOk();
  EXPECT_EQ(QuabelSim_SetReadFails(1), 0);
  EXPECT_EQ(QuabelSim_ReadFails(), 1);

  char buf[QUABEL_CARD_DATA_BUFFER_SIZE];
  // The failing read answers 1 and puts a message in GB2312 into the buffer instead of card data.
  // A caller that ignores the status would take that text for a card string.
  EXPECT_EQ(ReadCard(kPort, buf), 1);
  EXPECT_NE(platform::DecodeGb2312(buf).find("Read failed"), std::string::npos);
  // Write and erase fail as well, with a status of their own, because they cannot go ahead without
  // access to the card.
  EXPECT_EQ(Write(kDemoHotel, "0101").status, QUABEL_SIM_READ_FAULT);
  EXPECT_EQ(Erase(kDemoHotel).status, QUABEL_SIM_READ_FAULT);
  // The buzzer does not touch the card, so the fault leaves it working.
  EXPECT_EQ(Buzzer(kPort, 10), 0);

  EXPECT_EQ(QuabelSim_SetReadFails(0), 0);
  EXPECT_EQ(QuabelSim_ReadFails(), 0);
  // The card is unchanged, so the failed write and erase altered nothing.
  EXPECT_EQ(ReadOk(), card);
}

TEST_F(SimulatorTest, EmptyFieldReadsAsNoCard) {
  OpenPort();
  ASSERT_EQ(QuabelSim_PutCard(-1), 0);
  EXPECT_EQ(QuabelSim_CardInField(), -1);
  // ReadOk expects status 0: an empty field is a successful read whose characters 5-6 are 00
  // instead of 01. Callers have to look at those characters to know whether a card is there.
  const std::string answer = ReadOk();
  EXPECT_EQ(Field(answer, 5, 6), "00");
  EXPECT_EQ(Write(kDemoHotel, "0101").status, QUABEL_SIM_NO_CARD);
  EXPECT_EQ(Erase(kDemoHotel).status, QUABEL_SIM_NO_CARD);
}

TEST_F(SimulatorTest, PutCardRefusesIndicesOutsideTheDeck) {
  ASSERT_EQ(QuabelSim_DeckSize(), 6);
  // Valid indices are 0 to 5, with -1 for an empty field, so -2 and 6 are the nearest wrong ones
  // on either side. A refused index leaves the field and the caller's buffer as they were.
  for (int index : {-2, 6, 1000}) {
    EXPECT_EQ(QuabelSim_PutCard(index), QUABEL_SIM_BAD_DECK_INDEX);
    EXPECT_EQ(QuabelSim_CardInField(), kStartCard);
    char buf[8] = "keep";
    EXPECT_EQ(QuabelSim_CardName(index, buf, sizeof buf),
              QUABEL_SIM_BAD_DECK_INDEX);
    EXPECT_EQ(QuabelSim_CardData(index, buf, sizeof buf),
              QUABEL_SIM_BAD_DECK_INDEX);
    EXPECT_STREQ(buf, "keep");
  }
}

TEST_F(SimulatorTest, FailNextFailsOnlyTheNextCallOfThatFunction) {
  OpenPort();
  const std::string card = ReadOk();
  // The status to answer is free to choose. 42 is none of the usual answers, so it can come only
  // from this fault.
  ASSERT_EQ(QuabelSim_FailNext("ReadCard", 42), 0);
  std::string lock;
  EXPECT_EQ(LockNo(kDemoHotel, card.c_str(), &lock), 0);  // another function
  char buf[QUABEL_CARD_DATA_BUFFER_SIZE] = "";
  EXPECT_EQ(ReadCard(kPort, buf), 42);
  EXPECT_STREQ(buf, "");  // nothing was read
  // The fault is used up by the one failed call, and the card was not affected.
  EXPECT_EQ(ReadOk(), card);

  ASSERT_EQ(QuabelSim_FailNext("GuestCard", QUABEL_SIM_NO_CARD), 0);
  QuabelSim_Reset();  // a reset clears the fault too
  OpenPort();
  EXPECT_EQ(Write(kDemoHotel, "0101").status, 0);
}

TEST_F(SimulatorTest, FailNextNamesOneOfTheNine) {
  // Names are matched with their letter case, and control functions such as QuabelSim_PutCard
  // cannot be made to fail this way. A null name is refused like an unknown one.
  for (const char* function : {"readcard", "QuabelSim_PutCard", "",
                               static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(QuabelSim_FailNext(function, 1), QUABEL_SIM_NO_SUCH_FUNCTION)
        << (function == nullptr ? "null" : function);
  }
}

TEST_F(SimulatorTest, PutDataLaysACardKeptFromAnEarlierRead) {
  OpenPort();
  ASSERT_EQ(Write(kDemoHotel, "ABC9").status, 0);
  // The written card is gone from the deck after the reset, so the string kept here is all that is
  // left of it.
  const std::string kept = ReadOk();
  QuabelSim_Reset();
  OpenPort();

  ASSERT_EQ(QuabelSim_PutData(kept.c_str()), 0);
  // A card laid from data joins the deck behind the six built-in ones, at index 6, and is at once
  // the card in the field.
  EXPECT_EQ(QuabelSim_DeckSize(), 7);
  EXPECT_EQ(QuabelSim_CardInField(), 6);
  EXPECT_EQ(ReadOk(), kept);
  EXPECT_EQ(DeckData(6), kept);
  // The next card laid from data takes the same place.
  ASSERT_EQ(QuabelSim_PutData(DeckData(kBlankCard).c_str()), 0);
  EXPECT_EQ(QuabelSim_DeckSize(), 7);
  EXPECT_EQ(ReadOk(), DeckData(kBlankCard));

  QuabelSim_Reset();
  EXPECT_EQ(QuabelSim_DeckSize(), 6);
}

TEST_F(SimulatorTest, PutDataRefusesWhatIsNotACardString) {
  std::string corrupted = DeckData(kBlankCard);
  // Picks a digit that differs from the present one, so the string is changed whatever the deck
  // card holds there.
  corrupted[20] = corrupted[20] == '0' ? '1' : '0';
  for (const std::string& text :
       {corrupted, std::string("A501"), std::string(), Lowered(DeckData(0))}) {
    EXPECT_EQ(QuabelSim_PutData(text.c_str()), QUABEL_SIM_BAD_CARD_DATA)
        << text;
  }
  EXPECT_EQ(QuabelSim_PutData(nullptr), QUABEL_SIM_BAD_CARD_DATA);
  // Refused data adds no card to the deck and leaves the start card in the field.
  EXPECT_EQ(QuabelSim_DeckSize(), 6);
  EXPECT_EQ(QuabelSim_CardInField(), kStartCard);
}

TEST_F(SimulatorTest, CardNamesAreChineseWithTheEnglishNameInBrackets) {
  // In deck order, as the loop below uses the deck index to look up the expected ending. A card
  // added to the deck needs its name added here.
  const std::vector<std::string> english = {
      "[Start guest card]",         "[Blank card]",
      "[Other hotel's guest card]", "[Master card]",
      "[Larger M1 guest card]",     "[Guest card without M1 ID]"};
  for (int index = 0; index < QuabelSim_DeckSize(); ++index) {
    char buf[128];
    const int length = QuabelSim_CardName(index, buf, sizeof buf);
    ASSERT_EQ(length, static_cast<int>(std::strlen(buf)));
    const std::string name = buf;
    EXPECT_TRUE(name.ends_with(english[static_cast<std::size_t>(index)]))
        << name;
    // Control texts are UTF-8, where Chinese characters take three bytes and begin at 0xE0 or
    // above. The cast is needed because char may be signed, which would make such a byte negative.
    EXPECT_GE(static_cast<unsigned char>(name[0]), 0xE0) << name;
  }
}

TEST_F(SimulatorTest, ControlTextsAreCutAtACharacterWithinTheSize) {
  char full[128];
  const int length = QuabelSim_CardName(kStartCard, full, sizeof full);
  ASSERT_GT(length, 0);
  // Goes from no room at all to length + 1, the first size that holds the whole text with its
  // terminator. The return value is the full length each time, so a caller can tell from it that
  // the text was cut.
  for (int size = 0; size <= length + 1; ++size) {
    SCOPED_TRACE(size);
    // The four bytes beyond the stated size are guards: a changed '#' shows a write past the end.
    // With size 0 not even a terminator may be written.
    std::vector<char> buf(static_cast<std::size_t>(size) + 4, '#');
    EXPECT_EQ(QuabelSim_CardName(kStartCard, buf.data(), size), length);
    for (std::size_t i = static_cast<std::size_t>(size); i < buf.size(); ++i) {
      EXPECT_EQ(buf[i], '#');
    }
    if (size == 0) continue;
    const std::string cut(buf.data());
    // One byte goes to the terminator. With size 3 only two bytes are left, too few for the first
    // Chinese character, so the result is empty rather than a broken character.
    EXPECT_LT(cut.size(), static_cast<std::size_t>(size));
    EXPECT_EQ(std::string(full).substr(0, cut.size()), cut);
    // What was kept ends at a character boundary: it encodes as a whole.
    EXPECT_TRUE(platform::IsGb2312Encodable(cut)) << cut;
  }
  // A null buffer is allowed and just asks for the length, even when the size given is not 0.
  EXPECT_EQ(QuabelSim_CardName(kStartCard, nullptr, 10), length);
}

TEST_F(SimulatorTest, VersionIsAChineseGb2312Text) {
  char buf[QUABEL_TEXT_BUFFER_SIZE];
  // Unlike the control texts, answers of the encoder calls are in GB2312, so they are decoded
  // before they are compared with the UTF-8 literal.
  ASSERT_EQ(GetDLLVersion(buf), 0);
  EXPECT_EQ(platform::DecodeGb2312(buf), "模拟发卡器[Simulated encoder] V1.0");
  EXPECT_EQ(static_cast<unsigned char>(buf[0]), 0xC4);  // GB2312 lead byte
}

TEST_F(SimulatorTest, NullPointersGetAStatus) {
  OpenPort();
  const std::string card = DeckData(kStartCard);
  char buf[QUABEL_TEXT_BUFFER_SIZE];
  char code = '?';
  // A missing output buffer has its own status, while a null card string counts as an invalid card
  // and gets 1, like any malformed string.
  EXPECT_EQ(ReadCard(kPort, nullptr), QUABEL_SIM_NO_OUTPUT_BUFFER);
  EXPECT_EQ(
      GuestCard(kPort, kDemoHotel, 0, 1, 0, 0, kIssue, kOut, "0101", nullptr),
      QUABEL_SIM_NO_OUTPUT_BUFFER);
  EXPECT_EQ(CardErase(kPort, kDemoHotel, nullptr), QUABEL_SIM_NO_OUTPUT_BUFFER);
  EXPECT_EQ(GetCardTypeByCardDataStr(card.c_str(), nullptr),
            QUABEL_SIM_NO_OUTPUT_BUFFER);
  EXPECT_EQ(GetCardTypeByCardDataStr(nullptr, &code), 1);
  EXPECT_EQ(code, '?');
  EXPECT_EQ(GetGuestLockNoByCardDataStr(kDemoHotel, nullptr, buf), 1);
  EXPECT_EQ(GetGuestLockNoByCardDataStr(kDemoHotel, card.c_str(), nullptr),
            QUABEL_SIM_NO_OUTPUT_BUFFER);
  EXPECT_EQ(GetGuestETimeByCardDataStr(kDemoHotel, nullptr, buf), 1);
  EXPECT_EQ(GetGuestETimeByCardDataStr(kDemoHotel, card.c_str(), nullptr),
            QUABEL_SIM_NO_OUTPUT_BUFFER);
  EXPECT_EQ(GetDLLVersion(nullptr), QUABEL_SIM_NO_OUTPUT_BUFFER);
  // The card was left alone by the refused write and erase.
  EXPECT_EQ(ReadOk(), card);
}

// --- What a status means ---------------------------------------------------

// The status table of the README: (function, status) -> meaning, code marks
// taken out. "all" stands for every function of the library.
std::map<std::pair<std::string, int>, std::string> ReadmeStatusTable() {
  std::ifstream readme(build_paths::kReadme);
  // If the file cannot be opened the table stays empty, and the size check in the calling test
  // then stops it.
  EXPECT_TRUE(readme.good()) << build_paths::kReadme;
  const auto without_marks = [](std::string text) {
    std::erase(text, '`');
    return text;
  };
  std::map<std::pair<std::string, int>, std::string> table;
  std::string line;
  // Both loops only skip lines, first to the section heading and then to the table's header row.
  // At the end of the file getline fails and ends them.
  while (std::getline(readme, line) && line != "### Status table") {
  }
  while (std::getline(readme, line) && !line.starts_with("| Code")) {
  }
  std::getline(readme, line);  // the | --- | row
  // The first line that is not a table row ends the table, so later tables in the README are not
  // read.
  while (std::getline(readme, line) && line.starts_with("| ")) {
    // "| code | functions | meaning |"
    const std::size_t first = line.find(" | ", 2);
    const std::size_t second = line.find(" | ", first + 3);
    const int code = std::stoi(line.substr(2, first - 2));
    const std::string functions =
        without_marks(line.substr(first + 3, second - first - 3));
    const std::string meaning =
        without_marks(line.substr(second + 3, line.size() - second - 5));
    std::vector<std::string> names;
    // A row for all functions is expanded to one entry per name in kFunctions, so the calling test
    // checks each function separately.
    if (functions == "all") {
      for (const quabel::Function& function : quabel::kFunctions) {
        names.emplace_back(function.name);
      }
    } else {
      std::size_t start = 0;
      while (start < functions.size()) {
        const std::size_t comma = functions.find(", ", start);
        const std::size_t end =
            comma == std::string::npos ? functions.size() : comma;
        names.push_back(functions.substr(start, end - start));
        // Skips the comma and the space. After the last name this lies beyond the end of the text,
        // which ends the loop.
        start = end + 2;
      }
    }
    for (const std::string& name : names) table[{name, code}] = meaning;
  }
  return table;
}

std::string Meaning(const std::string& function, int status) {
  char buf[256];
  const int length =
      QuabelSim_StatusMeaning(function.c_str(), status, buf, sizeof buf);
  // The call returns the length of the full text, so a meaning cut to fit the buffer would make
  // the two lengths differ.
  EXPECT_EQ(length, static_cast<int>(std::strlen(buf)));
  return buf;
}

TEST_F(SimulatorTest, StatusMeaningsAreTheReadmesWordForWord) {
  const auto table = ReadmeStatusTable();
  // Guards against a test that passes without checking anything: if the README changed so that few
  // or no rows were parsed, the loops below would have little to compare.
  ASSERT_GE(table.size(), 19u);
  std::set<std::string> functions;
  for (const auto& [key, meaning] : table) {
    SCOPED_TRACE(key.first + " " + std::to_string(key.second));
    EXPECT_EQ(Meaning(key.first, key.second), meaning);
    functions.insert(key.first);
  }
  // Every status the table does not give a function has no meaning there.
  for (const std::string& function : functions) {
    // Looks for meanings the library gives but the README does not list. Statuses outside -20 to
    // 20 are not searched.
    for (int status = -20; status <= 20; ++status) {
      if (table.contains({function, status})) continue;
      SCOPED_TRACE(function + " " + std::to_string(status));
      EXPECT_EQ(Meaning(function, status), "");
    }
  }
  EXPECT_EQ(Meaning("NoSuchFunction", 0), "");
  EXPECT_EQ(QuabelSim_StatusMeaning(nullptr, 0, nullptr, 0), 0);
}

// The slow and no-answer faults hold the nine calls, never the control
// functions: a tester clears the fault from another thread while a call
// waits, and the held call then answers as usual.
struct HeldCallCase {
  // Used as the name of the generated test, so it has to be unique and free of spaces.
  std::string name;
  // Plain function pointers suffice, as the lambdas in the table capture nothing.
  void (*set_fault)();
  void (*clear_fault)();
  int status;  // what the held read answers: a reset closes the port
};

class HeldCallTest : public SimulatorTest,
                     public ::testing::WithParamInterface<HeldCallCase> {};

TEST_P(HeldCallTest, AnswersOnceTheFaultIsCleared) {
  // Must come before the fault is set, because initializeUSB is one of the calls being held and
  // this thread would wait in it.
  OpenPort();
  GetParam().set_fault();
  // The launch policy forces a thread of its own. A deferred call would run only inside get, and
  // wait_for would report it as deferred rather than timed out.
  std::future<int> read = std::async(std::launch::async, [] {
    char buf[QUABEL_CARD_DATA_BUFFER_SIZE] = {};
    return ReadCard(kPort, buf);
  });
  // Held: however long it was given, the call has not answered. Meanwhile
  // every control function answers.
  EXPECT_EQ(read.wait_for(std::chrono::milliseconds(300)),
            std::future_status::timeout);
  EXPECT_EQ(QuabelSim_CardInField(), kStartCard);
  EXPECT_EQ(QuabelSim_PutCard(kStartCard), 0);
  EXPECT_TRUE(QuabelSim_Slow() != 0 || QuabelSim_NoAnswer() != 0);

  // Has to come before get: with no answer set the read would never return, and with the slow
  // fault only after ten minutes.
  GetParam().clear_fault();
  // After a reset the held read answers that the port is not open, so the port is looked at when
  // the wait ends and not when the call comes in.
  EXPECT_EQ(read.get(), GetParam().status);
  EXPECT_EQ(QuabelSim_Slow(), 0);
  EXPECT_EQ(QuabelSim_NoAnswer(), 0);
}

// Each fault is ended in both ways, by its own switch and by a reset. The slow delay of 600000 ms
// is ten minutes, so an answer within the test can only come from clearing it.
INSTANTIATE_TEST_SUITE_P(
    Faults, HeldCallTest,
    ::testing::Values(
        HeldCallCase{"NoAnswerSwitchedOff", [] { QuabelSim_SetNoAnswer(1); },
                     [] { QuabelSim_SetNoAnswer(0); }, QUABEL_OK},
        HeldCallCase{"NoAnswerReset", [] { QuabelSim_SetNoAnswer(1); },
                     [] { QuabelSim_Reset(); }, QUABEL_SIM_PORT_NOT_OPEN},
        HeldCallCase{"SlowCleared", [] { QuabelSim_SetSlow(600000); },
                     [] { QuabelSim_SetSlow(0); }, QUABEL_OK},
        HeldCallCase{"SlowReset", [] { QuabelSim_SetSlow(600000); },
                     [] { QuabelSim_Reset(); }, QUABEL_SIM_PORT_NOT_OPEN}),
    [](const auto& info) { return info.param.name; });

TEST_F(SimulatorTest, SlowCallAnswersAfterItsDelay) {
  OpenPort();
  EXPECT_EQ(QuabelSim_SetSlow(250), 0);
  EXPECT_EQ(QuabelSim_Slow(), 250);
  // A steady clock does not jump when the system time is set. Only the lower limit is checked,
  // since a busy machine may add any amount of time.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(Buzzer(kPort, 10), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started,
            std::chrono::milliseconds(250));
  // Anything below 1 ms clears it.
  EXPECT_EQ(QuabelSim_SetSlow(-5), 0);
  EXPECT_EQ(QuabelSim_Slow(), 0);
}

TEST_F(SimulatorTest, CallsWaitTheirTurnBehindAHeldCall) {
  OpenPort();
  QuabelSim_SetNoAnswer(1);
  std::future<int> first =
      std::async(std::launch::async, [] { return Buzzer(kPort, 10); });
  // Port 2 would normally be refused at once, so a timeout here shows that even a call bound to
  // fail is held. Either thread may reach the encoder first; the checks hold in both orders.
  std::future<int> second =
      std::async(std::launch::async, [] { return initializeUSB(2); });
  EXPECT_EQ(second.wait_for(std::chrono::milliseconds(300)),
            std::future_status::timeout);
  EXPECT_EQ(QuabelSim_NoAnswer(), 1);
  QuabelSim_SetNoAnswer(0);
  // The two calls have different answers, which shows that each caller gets the result of its own
  // call.
  EXPECT_EQ(first.get(), 0);
  EXPECT_EQ(second.get(), QUABEL_SIM_NO_SUCH_PORT);
}

// Only one call at a time is at the encoder: of two calls started together
// on a slow encoder, one waits for the other's answer before its own delay
// begins, so the two take the delay twice over. Served side by side, both
// would answer after one delay. A loaded machine only makes them later.
TEST_F(SimulatorTest, SlowEncoderTakesItsTimeForEachCallInTurn) {
  OpenPort();
  constexpr std::chrono::milliseconds kDelay(1000);
  // Set after the port is open, or opening it would take the delay as well. It is not cleared at
  // the end; the reset before the next test does that.
  EXPECT_EQ(QuabelSim_SetSlow(static_cast<int>(kDelay.count())), 0);
  const auto started = std::chrono::steady_clock::now();
  std::future<int> first =
      std::async(std::launch::async, [] { return Buzzer(kPort, 10); });
  std::future<int> second =
      std::async(std::launch::async, [] { return initializeUSB(2); });
  EXPECT_EQ(first.get(), 0);
  EXPECT_EQ(second.get(), QUABEL_SIM_NO_SUCH_PORT);
  // The clock was started before either thread, so the 2000 ms cover both calls whichever is
  // served first.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 2 * kDelay);
}

}  // namespace
