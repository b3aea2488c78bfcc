#include "desk/protocol.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "desk/controls.h"

namespace desk {
namespace {

Message Hello() { return {MessageKind::kHello, 4242, "front-desk", {}}; }

// The well-formed call that other tests copy and then spoil: port 1 and an empty output buffer of
// exactly the declared size. Changing it changes what those tests start from.
Message ReadCardCall() {
  return {MessageKind::kCall,
          0,
          "ReadCard",
          {Value::Number(1), Value::Buffer(QUABEL_CARD_DATA_BUFFER_SIZE)}};
}

struct RoundTrip {
  const char* what;
  Message message;
};

// GoogleTest finds this overload through the argument's namespace and prints the row's name
// instead of its raw bytes.
void PrintTo(const RoundTrip& row, std::ostream* out) { *out << row.what; }

class ProtocolRoundTrip : public testing::TestWithParam<RoundTrip> {};

// Fed a byte at a time, as a slow peer sends it, the frame gives back the
// very message, and only once its last byte is in.
TEST_P(ProtocolRoundTrip, ComesBackWholeFromPieces) {
  const std::string frame = Encode(GetParam().message);
  FrameReader reader;
  // The loop stops one byte short of the frame, so every step inside it must still report
  // NeedMore; the last byte is fed separately below.
  for (std::size_t i = 0; i + 1 < frame.size(); ++i) {
    reader.Feed(frame.substr(i, 1));
    ASSERT_TRUE(std::holds_alternative<FrameReader::NeedMore>(reader.Next()))
        << "after byte " << i;
  }
  reader.Feed(frame.substr(frame.size() - 1));
  FrameReader::Result result = reader.Next();
  ASSERT_TRUE(std::holds_alternative<Message>(result));
  EXPECT_EQ(std::get<Message>(result), GetParam().message);
  // Nothing may be left in the reader, or the next frame would be read from the wrong place.
  EXPECT_EQ(reader.pending(), 0U);
}

// The rows cover the edges of the format: the lowest int, written as a subtraction because
// 2147483648 does not fit an int literal; null text and a null buffer, which must not come back as
// empty ones; and a value filled to kMaxValueBytes.
INSTANTIATE_TEST_SUITE_P(
    Messages, ProtocolRoundTrip,
    testing::Values(RoundTrip{"hello", Hello()},
                    RoundTrip{"call", ReadCardCall()},
                    RoundTrip{"every_kind_of_value",
                              {MessageKind::kControl,
                               -7,
                               "QuabelSim_Anything",
                               {Value::Number(-2147483647 - 1),
                                Value::Text("文本"), Value::Text(nullptr),
                                Value::Buffer(4, "abc"), Value::NullBuffer()}}},
                    RoundTrip{
                        "reply_with_a_full_buffer",
                        {MessageKind::kCallReply,
                         0,
                         {},
                         {Value::Buffer(kMaxValueBytes,
                                        std::string(kMaxValueBytes, 'F'))}}}),
    [](const testing::TestParamInfo<RoundTrip>& info) {
      // GoogleTest makes this part of the test's name, so each row's name must be unique and hold
      // only letters, digits and underscores.
      return info.param.what;
    });

// Next hands out one message per call and keeps the rest of the bytes, so a caller must repeat it
// until NeedMore rather than call it once per read.
TEST(FrameReader, TwoFramesInOneReadComeOneAfterTheOther) {
  FrameReader reader;
  reader.Feed(Encode(Hello()) + Encode(ReadCardCall()));
  EXPECT_EQ(std::get<Message>(reader.Next()), Hello());
  EXPECT_EQ(std::get<Message>(reader.Next()), ReadCardCall());
  EXPECT_TRUE(std::holds_alternative<FrameReader::NeedMore>(reader.Next()));
}

// A header that announces too much is refused before its payload comes.
TEST(FrameReader, RefusesAnOversizedFrameFromItsHeader) {
  std::string header = Encode(Hello()).substr(0, kHeaderSize);
  // One past the limit: kMaxPayload is 65536, which gives the 65537 in the expected reason.
  const std::uint32_t too_long = kMaxPayload + 1;
  // The payload length sits at offset 8 of the header. Only these four bytes are overwritten, so
  // the rest of the header stays valid and the length alone causes the refusal.
  std::memcpy(header.data() + 8, &too_long, 4);  // little-endian here
  FrameReader reader;
  reader.Feed(header);
  const FrameReader::Result result = reader.Next();
  ASSERT_TRUE(std::holds_alternative<Malformed>(result));
  EXPECT_EQ(std::get<Malformed>(result).reason, "frame of 65537 bytes");
}

// One message CheckCall must refuse, with the full text of the reason; rewording a reason in the
// protocol code means changing it here too.
struct BadCall {
  const char* what;
  Message message;
  const char* reason;
};

void PrintTo(const BadCall& row, std::ostream* out) { *out << row.what; }

class CheckCallRefuses : public testing::TestWithParam<BadCall> {};

TEST_P(CheckCallRefuses, WhatTheDescriptionDoesNotAllow) {
  const auto checked = CheckCall(GetParam().message);
  ASSERT_TRUE(std::holds_alternative<Malformed>(checked));
  EXPECT_EQ(std::get<Malformed>(checked).reason, GetParam().reason);
}

// Keeps the kind and the name of a good ReadCard call, so only the arguments can be at fault.
Message WithValues(std::vector<Value> values) {
  Message call = ReadCardCall();
  call.values = std::move(values);
  return call;
}

// The rows go from the outside in: the kind of message, the function's name, where case matters,
// the number of arguments, and then each argument's kind and size. The reason names the argument
// that failed.
INSTANTIATE_TEST_SUITE_P(
    Calls, CheckCallRefuses,
    testing::Values(
        BadCall{"not_a_call", Hello(), "not a call"},
        BadCall{"unknown_function",
                {MessageKind::kCall, 0, "readcard", {}},
                "no library function readcard"},
        BadCall{"missing_argument", WithValues({Value::Number(1)}),
                "ReadCard with 1 arguments"},
        BadCall{"text_for_a_number",
                WithValues({Value::Text("1"), Value::Buffer(129)}),
                "ReadCard: argument port of the wrong kind or size"},
        BadCall{"buffer_of_another_size",
                WithValues({Value::Number(1), Value::Buffer(257)}),
                "ReadCard: argument cardHexStr of the wrong kind or size"}),
    [](const testing::TestParamInfo<BadCall>& info) {
      return info.param.what;
    });

TEST(CheckCall, TakesEveryFunctionAsTheClientSendsIt) {
  // std::get throws if CheckCall returned a Malformed, so a refusal fails the test here too.
  EXPECT_EQ(std::get<quabel::FunctionId>(CheckCall(ReadCardCall())),
            quabel::FunctionId::ReadCard);
  // A null output crosses as such: the encoder answers it with its status.
  EXPECT_EQ(std::get<quabel::FunctionId>(
                CheckCall(WithValues({Value::Number(1), Value::NullBuffer()}))),
            quabel::FunctionId::ReadCard);
}

// A stand-in for the simulator with control functions of each shape.
struct Controls {
  // Records the size before looking at the buffer, so a test can see what arrived even for a null
  // one. The result is 15 whatever was written: "card 3 of many" is 14 characters plus the NUL.
  int Describe(int index, char* buf, int size) {
    seen_size = size;
    if (buf != nullptr && size > 0) {
      std::snprintf(buf, static_cast<std::size_t>(size), "card %d of many",
                    index);
    }
    return 15;
  }
  int Take(const char* text) {
    // A null text is stored as a visible marker, so a test can tell it from an empty one.
    taken = text == nullptr ? "(null)" : text;
    return 0;
  }
  void Reset() { reset = true; }

  // -1 means Describe was never called, which is how a test proves that a request was refused
  // before it reached the host.
  int seen_size = -1;
  std::string taken;
  bool reset = false;
};

// Sends one control call through the whole crossing without a pipe and returns the function's
// result. The function is picked by the template argument, so the same "name" serves for each
// control. The array crossing is used twice: to pack the request, and to tell UnpackControlReply
// where the caller's buffers are.
template <auto function, typename... A>
int CallThroughMessages(Controls& host, A... arguments) {
  const std::array<ControlArgument, sizeof...(A)> crossing = {arguments...};
  const Message request = PackControl("name", crossing);
  const std::optional<Message> reply =
      ServeControl<function, Controls>(host, request);
  EXPECT_TRUE(reply.has_value());
  // An empty optional must not be dereferenced below, and EXPECT_TRUE does not stop the function.
  // No control here returns -1, so the caller's own check fails as well.
  if (!reply) return -1;
  EXPECT_TRUE(UnpackControlReply(*reply, crossing));
  return reply->number;
}

// A spy's record crosses whole, its counts and its outputs as the library
// left them; what does not fit the description, or has no counts, is
// refused.
TEST(CheckRecord, TakesBackWhatTheSpySent) {
  // The status, duration, thread and dropped count all differ, so two fields swapped in the
  // crossing would show up.
  ForeignCall sent{
      quabel::FunctionId::ReadCard,
      1,
      2500,
      77,
      3,
      {Value::Number(1), Value::Buffer(QUABEL_CARD_DATA_BUFFER_SIZE, "A5")},
      "The read failed"};
  FrameReader reader;
  reader.Feed(Encode(RecordMessage(sent)));
  auto next = reader.Next();
  ASSERT_TRUE(std::holds_alternative<Message>(next));
  const auto checked = CheckRecord(std::get<Message>(next));
  ASSERT_TRUE(std::holds_alternative<ForeignCall>(checked));
  const ForeignCall& got = std::get<ForeignCall>(checked);
  EXPECT_EQ(got.function, sent.function);
  EXPECT_EQ(got.status, 1);
  EXPECT_EQ(got.duration_us, 2500U);
  EXPECT_EQ(got.thread_id, 77U);
  EXPECT_EQ(got.dropped, 3U);
  EXPECT_EQ(got.arguments, sent.arguments);
  EXPECT_EQ(got.meaning, sent.meaning);
}

TEST(CheckRecord, RefusesRecordsThatDoNotFit) {
  const Message good = RecordMessage(
      {quabel::FunctionId::ReadCard,
       0,
       1,
       1,
       0,
       {Value::Number(1), Value::Buffer(QUABEL_CARD_DATA_BUFFER_SIZE)}});
  // The first four values are the counts and, at index 3, the meaning. Erasing them leaves just
  // the call's two arguments.
  Message no_counts = good;
  no_counts.values.erase(no_counts.values.begin(),
                         no_counts.values.begin() + 4);
  Message negative_count = good;
  negative_count.values[0] = Value::Number(-1);
  Message numbered_meaning = good;
  numbered_meaning.values[3] = Value::Number(0);
  // The value is text, as it should be, but holds an escape byte, which a terminal would obey
  // instead of showing. The check refuses it with the same reason as a wrong kind.
  Message meaning_with_escape = good;
  meaning_with_escape.values[3] = Value::Text("Success\x1b[2J");
  Message wrong_buffer = good;
  wrong_buffer.values.back() = Value::Buffer(257);
  Message unknown = good;
  unknown.name = "TenthFunction";
  const Message call = ReadCardCall();
  // The rows hold references, so the spoiled messages above must stay alive until the loop has
  // ended.
  const struct {
    const Message& message;
    const char* reason;
  } rows[] = {
      {call, "not a record"},
      {no_counts, "a record without its counts"},
      {negative_count, "a record's counts of the wrong kind"},
      {numbered_meaning, "a record's meaning of the wrong kind"},
      {meaning_with_escape, "a record's meaning of the wrong kind"},
      {wrong_buffer, "ReadCard: argument cardHexStr of the wrong kind or size"},
      {unknown, "no library function TenthFunction"}};
  for (const auto& row : rows) {
    const auto checked = CheckRecord(row.message);
    ASSERT_TRUE(std::holds_alternative<Malformed>(checked)) << row.reason;
    EXPECT_EQ(std::get<Malformed>(checked).reason, row.reason);
  }
}

// What a host shows a watching monitor: a GuestCard, the longest of the
// nine, crosses whole with who made it and what came out.
WatchedCall GuestCardWatched() {
  // The call keeps its output buffer empty while the filled one stands in the separate outputs
  // list, so both sides of the call can be compared. The start time is too large for a 32-bit int
  // and crosses as decimal text.
  return {4242,
          "my_desk",
          true,
          1765800000123456,
          {quabel::FunctionId::GuestCard,
           0,
           1500,
           9,
           2,
           {Value::Number(1), Value::Number(12345), Value::Number(0),
            Value::Number(1), Value::Number(0), Value::Number(0),
            Value::Text("2026-12-15 12:00:00"), Value::Text("2606151200"),
            Value::Text("中文"), Value::Buffer(QUABEL_TEXT_BUFFER_SIZE)},
           "Success"},
          {Value::Buffer(QUABEL_TEXT_BUFFER_SIZE, "A5B6")}};
}

TEST(CheckServed, TakesBackWhatTheHostSent) {
  const WatchedCall sent = GuestCardWatched();
  const std::optional<Message> message = ServedMessage(sent);
  // ServedMessage may return nothing, so this must hold before the message is encoded.
  ASSERT_TRUE(message.has_value());
  FrameReader reader;
  reader.Feed(Encode(*message));
  auto next = reader.Next();
  ASSERT_TRUE(std::holds_alternative<Message>(next));
  const auto checked = CheckServed(std::get<Message>(next));
  // The reason is read only when the assertion fails, and then the variant does hold a Malformed.
  ASSERT_TRUE(std::holds_alternative<WatchedCall>(checked))
      << std::get<Malformed>(checked).reason;
  const WatchedCall& got = std::get<WatchedCall>(checked);
  EXPECT_EQ(got.pid, 4242);
  EXPECT_EQ(got.program, "my_desk");
  EXPECT_TRUE(got.through_spy);
  EXPECT_EQ(got.started_us, sent.started_us);
  EXPECT_EQ(got.call.function, quabel::FunctionId::GuestCard);
  EXPECT_EQ(got.call.duration_us, 1500U);
  EXPECT_EQ(got.call.thread_id, 9U);
  EXPECT_EQ(got.call.dropped, 2U);
  EXPECT_EQ(got.call.arguments, sent.call.arguments);
  EXPECT_EQ(got.call.meaning, sent.call.meaning);
  EXPECT_EQ(got.outputs, sent.outputs);
}

TEST(CheckServed, RefusesCallsThatDoNotFit) {
  const Message good = *ServedMessage(GuestCardWatched());
  Message no_outputs = good;
  // Outputs come last in the message, so this takes away the one GuestCard output and leaves the
  // arguments whole.
  no_outputs.values.pop_back();
  Message late = good;
  // Twenty nines are more than a 64-bit integer can hold, so the number must be refused and not
  // wrapped or clamped.
  late.values[6] = Value::Text("99999999999999999999");
  // A start the host never writes: it would reach a watcher as other bytes.
  Message leading_zero = good;
  leading_zero.values[6] = Value::Text("01765800000123456");
  Message minus_zero = good;
  // It would parse as zero but be written back as 0, so the text that came in would not be the
  // text passed on.
  minus_zero.values[6] = Value::Text("-0");
  Message flags = good;
  // The flag crosses as a number, and 2 is neither false nor true.
  flags.values[5] = Value::Number(2);
  Message short_message = good;
  // Leaves indexes 0 to 6, ending with the start time. The call's own arguments begin only at
  // index 8, as the port changed below shows.
  short_message.values.resize(7);
  Message wrong_argument = good;
  wrong_argument.values[8] = Value::Text("1");
  // ReadCardCall() in the last row is a temporary; bound to a reference member in this braced
  // list, it lives as long as rows does.
  const struct {
    const Message& message;
    const char* reason;
  } rows[] = {
      {no_outputs, "output cardHexStr of the wrong kind or size"},
      {late, "a served call's fields of the wrong kind"},
      {leading_zero, "a served call's fields of the wrong kind"},
      {minus_zero, "a served call's fields of the wrong kind"},
      {flags, "a served call's fields of the wrong kind"},
      {short_message, "a served call without its fields"},
      {wrong_argument, "GuestCard: argument port of the wrong kind or size"},
      {ReadCardCall(), "not a call"}};
  for (const auto& row : rows) {
    const auto checked = CheckServed(row.message);
    ASSERT_TRUE(std::holds_alternative<Malformed>(checked)) << row.reason;
    EXPECT_EQ(std::get<Malformed>(checked).reason, row.reason);
  }
}

// The encoder's state crosses whole, and only in the one form the host
// writes, so a watcher shows exactly what the host sent.
EncoderState HoldingState() {
  EncoderState state;
  state.card_in_field = 2;
  state.slow_ms = 17000;
  state.no_answer = true;
  state.read_fails = true;
  // Two failures, one with a negative status. In the message ReadCard must come before GuestCard,
  // and the refusal test below swaps them to prove it.
  state.fail_next = {{quabel::FunctionId::ReadCard, 9},
                     {quabel::FunctionId::GuestCard, -3}};
  state.held = HeldCall{4242, "my_desk", quabel::FunctionId::GuestCard,
                        1765800000123456, 20000};
  return state;
}

TEST(CheckEncoderState, TakesBackWhatTheHostSent) {
  // One state with every field set and one left at its defaults, so both the presence and the
  // absence of a held call are tried.
  for (EncoderState sent : {HoldingState(), EncoderState{}}) {
    FrameReader reader;
    reader.Feed(Encode(EncoderStateMessage(sent)));
    auto next = reader.Next();
    ASSERT_TRUE(std::holds_alternative<Message>(next));
    const auto checked = CheckEncoderState(std::get<Message>(next));
    ASSERT_TRUE(std::holds_alternative<EncoderState>(checked))
        << std::get<Malformed>(checked).reason;
    EXPECT_EQ(std::get<EncoderState>(checked), sent);
  }
}

TEST(CheckEncoderState, RefusesStatesThatDoNotFit) {
  const Message good = EncoderStateMessage(HoldingState());
  // Values: slow, no answer, read fails, count, two failures (4 values),
  // then the held call's pid, program, start and wait.
  Message out_of_order = good;
  // Function and status move together: the pairs ReadCard 9, GuestCard -3 become GuestCard -3,
  // ReadCard 9. Each pair stays valid, so only the order can be the cause of the refusal.
  std::swap(out_of_order.values[4], out_of_order.values[6]);
  std::swap(out_of_order.values[5], out_of_order.values[7]);
  Message unknown_failure = good;
  unknown_failure.values[4] = Value::Text("TenthFunction");
  Message flag = good;
  flag.values[1] = Value::Number(2);
  Message negative_slow = good;
  negative_slow.values[0] = Value::Number(-1);
  Message leading_zero = good;
  leading_zero.values[10] = Value::Text("01765800000123456");
  Message escape_in_program = good;
  escape_in_program.values[9] = Value::Text("my\x1b[2J");
  Message held_without_name = good;
  // The held call's function travels as the message's name, so clearing it leaves a pid, program,
  // start and wait that belong to no function.
  held_without_name.name.clear();
  Message too_many_failures = good;
  // Three failures would take up six values after the count, two of them from the held call, and
  // leave two where four are needed.
  too_many_failures.values[3] = Value::Number(3);
  Message no_card = good;
  // The card in the field travels as the message's number, not among its values.
  no_card.number = -2;
  const Message* rows[] = {
      &out_of_order,      &unknown_failure,   &flag,
      &negative_slow,     &leading_zero,      &escape_in_program,
      &held_without_name, &too_many_failures, &no_card};
  for (const Message* row : rows) {
    const auto checked = CheckEncoderState(*row);
    ASSERT_TRUE(std::holds_alternative<Malformed>(checked));
    EXPECT_EQ(std::get<Malformed>(checked).reason,
              "an encoder state's fields of the wrong kind");
  }
  // A message of another kind gets a reason of its own, so it can be told from a damaged state.
  EXPECT_EQ(std::get<Malformed>(CheckEncoderState(ReadCardCall())).reason,
            "not an encoder state");
}

TEST(Controls, CrossWithTheirOutputsCutToTheCallersBuffer) {
  Controls host;
  std::array<char, 6> small{};
  // Six bytes hold five characters and the NUL, so the text is cut to "card " while the result
  // still says 15. The host is told the caller's real size, and does the cutting itself.
  EXPECT_EQ(CallThroughMessages<&Controls::Describe>(host, 3, small.data(),
                                                     int{small.size()}),
            15);
  EXPECT_STREQ(small.data(), "card ");
  EXPECT_EQ(host.seen_size, 6);

  EXPECT_EQ(CallThroughMessages<&Controls::Take>(host, "中文"), 0);
  EXPECT_EQ(host.taken, "中文");
  // The cast gives the argument the type of a text; a bare nullptr would be deduced as
  // std::nullptr_t.
  EXPECT_EQ(CallThroughMessages<&Controls::Take>(
                host, static_cast<const char*>(nullptr)),
            0);
  EXPECT_EQ(host.taken, "(null)");
  // Reset returns nothing, and its reply carries 0.
  EXPECT_EQ(CallThroughMessages<&Controls::Reset>(host), 0);
  EXPECT_TRUE(host.reset);
}

TEST(Controls, ANullBufferCrossesAsNull) {
  Controls host;
  // The caller claims 100 bytes but passes no buffer, so the host must see size 0 and not the
  // claim.
  EXPECT_EQ(CallThroughMessages<&Controls::Describe>(
                host, 0, static_cast<char*>(nullptr), 100),
            15);
  EXPECT_EQ(host.seen_size, 0);
}

// A peer that claims more room than the buffer it sent would have the host
// write past it.
TEST(Controls, RefuseASizePastTheBuffer) {
  Controls host;
  const Message request{MessageKind::kControl,
                        0,
                        "name",
                        {Value::Number(0), Value::Buffer(4), Value::Number(5)}};
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // argument. An empty optional is the refusal.
  EXPECT_FALSE((ServeControl<&Controls::Describe, Controls>(host, request)));
  // Still -1: the size 5 was checked against the 4-byte buffer before Describe could run.
  EXPECT_EQ(host.seen_size, -1);
}

TEST(Controls, RefuseArgumentsOfOtherKinds) {
  Controls host;
  // The same single number is wrong for both: Take needs a text, and Reset takes no arguments at
  // all.
  const Message request{MessageKind::kControl, 0, "name", {Value::Number(1)}};
  EXPECT_FALSE((ServeControl<&Controls::Take, Controls>(host, request)));
  EXPECT_FALSE((ServeControl<&Controls::Reset, Controls>(host, request)));
}

}  // namespace
}  // namespace desk
