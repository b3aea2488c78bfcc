// The monitor's toolkit-free parts: a served call as the trace keeps it,
// the summary per function and the saved JSON lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <string>

#include "abi/quabel.h"
#include "abi/quabel_sim.h"
#include "monitor/call_export.h"
#include "monitor/call_history.h"
#include "monitor/call_summary.h"
#include "monitor/encoder_state_text.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitored_call.h"
#include "monitor/trace_rows.h"

namespace monitor {
namespace {

desk::ServedCall GuestCardServed(std::int32_t pid, std::int32_t status,
                                 std::chrono::microseconds duration) {
  desk::ServedCall served;
  served.pid = pid;
  served.program = "my_desk";
  served.function = "GuestCard";
  served.status = status;
  served.duration = duration;
  served.arguments = {desk::Value::Number(1),
                      desk::Value::Number(74565),
                      desk::Value::Number(0),
                      desk::Value::Number(1),
                      desk::Value::Number(0),
                      desk::Value::Number(0),
                      desk::Value::Text("2612150900"),
                      desk::Value::Text("2612271200"),
                      desk::Value::Text("01020A"),
                      desk::Value::Buffer(QUABEL_TEXT_BUFFER_SIZE)};
  // The host answers the whole buffer: the text, its NUL and what follows.
  served.outputs = {desk::Value::Buffer(QUABEL_TEXT_BUFFER_SIZE,
                                        std::string("A501\0junk", 9))};
  return served;
}

TEST(FromServedTest, ArgumentsByTheirTraceNamesAndTheTextUpToItsNul) {
  const auto call =
      FromServed(GuestCardServed(4242, QUABEL_SIM_CARD_OF_OTHER_HOTEL,
                                 std::chrono::microseconds(1500)),
                 7);
  ASSERT_TRUE(call.has_value());
  EXPECT_EQ(call->sequence, 7U);
  EXPECT_EQ(call->pid, 4242);
  EXPECT_DOUBLE_EQ(call->ms, 1.5);
  ASSERT_EQ(call->call.arguments.size(), 9U);
  EXPECT_EQ(call->call.arguments[1].name, "coID");
  EXPECT_EQ(call->call.arguments[1].number, 74565);
  EXPECT_EQ(call->call.arguments[8].name, "LockNo");
  EXPECT_EQ(call->call.arguments[8].bytes, "01020A");
  ASSERT_EQ(call->call.outputs.size(), 1U);
  EXPECT_EQ(call->call.outputs[0].name, "cardHexStr");
  EXPECT_EQ(call->call.outputs[0].bytes, "A501");
  EXPECT_TRUE(call->call.outputs[0].terminated);
  // The simulator's own meaning of its status.
  ASSERT_TRUE(call->meaning.has_value());
  EXPECT_FALSE(call->meaning->empty());
}

TEST(FromServedTest, ControlsAndUnknownFunctionsAreLeftOut) {
  desk::ServedCall control = GuestCardServed(1, 0, {});
  control.control = true;
  control.function = "QuabelSim_PutCard";
  EXPECT_FALSE(FromServed(control, 1).has_value());
  desk::ServedCall unknown = GuestCardServed(1, 0, {});
  unknown.function = "TenthFunction";
  EXPECT_FALSE(FromServed(unknown, 1).has_value());
}

TEST(CallSummaryTest, CountsFailuresTotalsAndLongestPerFunctionAndProcess) {
  std::vector<MonitoredCall> calls;
  const struct {
    std::int32_t pid;
    std::int32_t status;
    int us;
  } served[] = {{10, 0, 1000}, {10, 1, 3000}, {20, 0, 2000}};
  for (const auto& row : served) {
    calls.push_back(*FromServed(
        GuestCardServed(row.pid, row.status, std::chrono::microseconds(row.us)),
        calls.size() + 1));
  }
  const auto all = Summarise(calls, {});
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all[0].function, "GuestCard");
  EXPECT_EQ(all[0].calls, 3U);
  EXPECT_EQ(all[0].failures, 1U);
  EXPECT_DOUBLE_EQ(all[0].total_ms, 6.0);
  EXPECT_DOUBLE_EQ(all[0].mean_ms(), 2.0);
  EXPECT_DOUBLE_EQ(all[0].longest_ms, 3.0);

  const auto one = Summarise(calls, {20});
  ASSERT_EQ(one.size(), 1U);
  EXPECT_EQ(one[0].calls, 1U);
  EXPECT_EQ(one[0].failures, 0U);
  EXPECT_NE(SummaryText(all).find("GuestCard"), std::string::npos);
}

// A program with the spy in front of the simulated encoder makes one call
// that shows twice: the host's row, then the spy's. The summary counts it
// once and says that the spy saw it; a spy's row with no host row of its
// own (the maker's library behind the spy) is a call of its own.
TEST(CallSummaryTest, CountsACallTheHostServedAndTheSpySawOnce) {
  const struct {
    std::int32_t pid;
    std::int32_t status;
    bool through_spy;
  } rows[] = {{10, 0, false}, {10, 0, true},  {10, 0, true},
              {10, 1, false}, {10, -3, true}, {20, 1, true}};
  std::vector<MonitoredCall> calls;
  for (const auto& row : rows) {
    desk::ServedCall served = GuestCardServed(row.pid, row.status, {});
    served.through_spy = row.through_spy;
    calls.push_back(*FromServed(served, calls.size() + 1));
  }
  const auto all = Summarise(calls, {});
  ASSERT_EQ(all.size(), 1U);
  EXPECT_EQ(all[0].calls, 5U) << "the first spy row is the host's first call";
  EXPECT_EQ(all[0].through_spy, 4U);
  EXPECT_EQ(all[0].failures, 3U);
  EXPECT_NE(SummaryText(all).find("via spy"), std::string::npos);
  const auto other = Summarise(calls, {20});
  ASSERT_EQ(other.size(), 1U);
  EXPECT_EQ(other[0].calls, 1U);
  EXPECT_EQ(other[0].through_spy, 1U);
}

// A spied call means what the spy's log says; without a word from the spy,
// the program's own meanings, the same table as every other row.
TEST(FromServedTest, SpiedCallsCarryTheSpysMeaning) {
  desk::ServedCall spied = GuestCardServed(10, QUABEL_SIM_NO_CARD, {});
  spied.through_spy = true;
  spied.meaning = "No card in the field";
  EXPECT_EQ(FromServed(spied, 1)->meaning, "No card in the field");
  spied.status = QUABEL_OK;
  spied.meaning.reset();
  EXPECT_EQ(FromServed(spied, 1)->meaning, "success");
}

TEST(EncoderStateTextTest, ShowsEveryFaultAndTheHeldCall) {
  desk::EncoderState state;
  EXPECT_EQ(FaultsText(state), "无故障[no fault]");
  state.card_in_field = 1;
  state.slow_ms = 250;
  state.no_answer = true;
  state.read_fails = true;
  state.fail_next = {{quabel::FunctionId::GuestCard, -3}};
  state.held = desk::HeldCall{4242, "my_desk", quabel::FunctionId::ReadCard,
                              1765800000123456, 12500};
  EXPECT_EQ(FaultsText(state),
            "慢速[slow] 250 ms；不应答[no answer]；读卡失败[read fails]；"
            "GuestCard 下次返回[next returns] -3");
  EXPECT_EQ(HeldCallText(*state.held),
            "ReadCard 未应答，已等 12 秒[No answer for 12 s]  pid 4242  "
            "my_desk");
  const std::string json = EncoderStateAsJsonLine(state);
  for (const char* member :
       {R"("cardInField":1)", R"("slowMs":250)", R"("noAnswer":true)",
        R"("readFails":true)", R"("failNext":{"GuestCard":-3})",
        R"("function":"ReadCard")", R"("pid":4242)", R"("seconds":12)"}) {
    EXPECT_NE(json.find(member), std::string::npos) << member << " in " << json;
  }
  EXPECT_EQ(json.find('\n'), json.size() - 1);
}

TEST(CallExportTest, JsonLineCarriesTheProcessAndTheCommandLinesFields) {
  std::vector<MonitoredCall> calls;
  calls.push_back(*FromServed(GuestCardServed(10, 0, {}), 1));
  calls.push_back(*FromServed(GuestCardServed(20, 0, {}), 2));
  const std::string lines = ExportCalls(calls, {20}, ExportFormat::kJsonLines);
  EXPECT_EQ(lines.find("\"pid\":10"), std::string::npos);
  EXPECT_EQ(lines.find('\n'), lines.size() - 1) << "one line per call";
  for (const char* member :
       {"\"seq\":2", "\"pid\":20", "\"program\":\"my_desk\"",
        "\"function\":\"GuestCard\"", "\"LockNo\":", "\"status\":0",
        "\"cardHexStr\":{\"text\":\"A501\""}) {
    EXPECT_NE(lines.find(member), std::string::npos) << member << "\n" << lines;
  }
  const std::string text = ExportCalls(calls, {}, ExportFormat::kText);
  EXPECT_EQ(text.rfind("pid 10  my_desk\n", 0), 0U) << text;
  EXPECT_NE(text.find("pid 20  my_desk\n"), std::string::npos);
}

TEST(CallHistoryTest, KeepsTheNewestBeyondItsLimit) {
  CallHistory history(2);
  std::vector<MonitoredCall> calls(3);
  for (std::size_t i = 0; i < calls.size(); ++i) calls[i].sequence = i + 1;
  EXPECT_EQ(history.Add(calls), 1U);
  ASSERT_EQ(history.size(), 2U);
  EXPECT_EQ(history.At(0).sequence, 2U);
}

TEST(CallHistoryTest, FindsAKeptCallByItsNumberOnly) {
  CallHistory history(2);
  std::vector<MonitoredCall> calls(3);
  for (std::size_t i = 0; i < calls.size(); ++i) calls[i].sequence = i + 1;
  history.Add(calls);
  ASSERT_TRUE(history.Find(3).has_value());
  EXPECT_EQ(history.Find(3)->sequence, 3U);
  EXPECT_FALSE(history.Find(1).has_value()) << "dropped";
  EXPECT_FALSE(history.Find(4).has_value()) << "not yet made";
}

// The history against a plain deque of whole calls and a full recount, over
// random runs of batches, drops and clears: every kept call made again as
// it came, each filter's rows and what dropping takes from them, and the
// running summary of each filter exactly what `Summarise` counts, the
// spy's rows that are the host's calls too.
TEST(CallHistoryTest, KeepsWhatAPlainDequeKeepsAndSumsWhatARecountSums) {
  const std::array<const char*, 4> functions = {"GuestCard", "ReadCard",
                                                "Buzzer", "NotALibraryCall"};
  const std::array<std::int32_t, 3> pids = {10, 20, 30};
  const std::array<CallFilter, 5> filters = {CallFilter{}, CallFilter{10},
                                             CallFilter{20}, CallFilter{30},
                                             CallFilter{99}};
  for (std::uint32_t seed = 1; seed <= 100; ++seed) {
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t n) {
      return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    const std::size_t limit = 1 + pick(12);
    CallHistory history(limit);
    std::deque<MonitoredCall> expected;
    std::uint64_t sequence = 1;
    std::vector<std::int32_t> first_seen;  // Clear keeps them
    for (int step = 0; step < 60; ++step) {
      if (pick(40) == 0) {
        history.Clear();
        expected.clear();
      } else {
        std::vector<MonitoredCall> batch(1 + pick(limit + 2));
        for (MonitoredCall& call : batch) {
          call = *FromServed(
              GuestCardServed(pids.at(pick(pids.size())),
                              static_cast<std::int32_t>(pick(3)) - 1,
                              std::chrono::microseconds(pick(5000))),
              sequence++);
          call.call.function = functions.at(pick(functions.size()));
          call.through_spy = pick(5) < 2;
          if (call.through_spy) {
            call.ms = static_cast<double>(pick(4000)) / 8.0;
            call.meaning = std::nullopt;
          }
          expected.push_back(call);
          if (std::find(first_seen.begin(), first_seen.end(), call.pid) ==
              first_seen.end()) {
            first_seen.push_back(call.pid);
          }
        }
        const std::size_t before = expected.size();
        while (expected.size() > limit) expected.pop_front();
        ASSERT_EQ(history.Add(batch), before - expected.size()) << seed;
      }
      ASSERT_EQ(history.size(), expected.size()) << seed;
      ASSERT_EQ(history.Processes().size(), first_seen.size());
      for (std::size_t i = 0; i < first_seen.size(); ++i) {
        ASSERT_EQ(history.Processes()[i].pid, first_seen[i]);
      }
      const std::vector<MonitoredCall> kept = history.Calls();
      for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(CallAsJsonLine(kept[i]), CallAsJsonLine(expected[i]));
        ASSERT_EQ(history.Find(expected[i].sequence).value().sequence,
                  expected[i].sequence);
      }
      const std::size_t dropping = pick(limit + 1);
      for (const CallFilter& filter : filters) {
        std::vector<std::uint64_t> shown;
        std::size_t shown_dropping = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
          if (!filter.Shows(kept[i])) continue;
          shown.push_back(kept[i].sequence);
          if (i < dropping) ++shown_dropping;
        }
        ASSERT_EQ(history.ShownCount(filter), shown.size());
        for (std::size_t row = 0; row < shown.size(); ++row) {
          ASSERT_EQ(history.Shown(filter, row).sequence, shown[row]);
        }
        ASSERT_EQ(history.ShownAmongOldest(filter, dropping), shown_dropping);

        const auto running = history.Summary(filter);
        const auto recounted = Summarise(kept, filter);
        ASSERT_EQ(running.size(), recounted.size()) << seed;
        for (std::size_t i = 0; i < running.size(); ++i) {
          EXPECT_EQ(running[i].function, recounted[i].function);
          EXPECT_EQ(running[i].calls, recounted[i].calls) << seed;
          EXPECT_EQ(running[i].failures, recounted[i].failures) << seed;
          EXPECT_EQ(running[i].through_spy, recounted[i].through_spy);
          EXPECT_EQ(running[i].total_ms, recounted[i].total_ms) << seed;
          EXPECT_EQ(running[i].longest_ms, recounted[i].longest_ms) << seed;
        }
        ASSERT_EQ(SummaryText(running), SummaryText(recounted)) << seed;
      }
    }
  }
}

TEST(MonitorFeedTest, AWindowSetUpAfterTheFirstCallsIsWokenForThem) {
  MonitorFeed feed;
  feed.Served(GuestCardServed(10, 0, {}));
  int wakes = 0;
  feed.SetWake([&wakes] { ++wakes; });
  EXPECT_EQ(wakes, 1) << "for the call served before";
  feed.Served(GuestCardServed(10, 0, {}));
  EXPECT_EQ(wakes, 1) << "the inbox was not empty: one wake-up serves both";
  EXPECT_EQ(feed.TakeAll().size(), 2U);
  feed.Served(GuestCardServed(10, 0, {}));
  EXPECT_EQ(wakes, 2);
}

TEST(TraceRowsTest, EachColumnAsTheTableShowsIt) {
  MonitoredCall served = *FromServed(GuestCardServed(4242, -7, {}), 1);
  served.at = {2026, 12, 15, 9, 5, 7, 42};
  served.ms = 12.3456;
  served.meaning = "no card";
  MonitoredCall spied = served;
  spied.through_spy = true;
  spied.meaning.reset();
  const struct {
    const MonitoredCall& call;
    RowTexts row;
  } cases[] = {
      {served,
       {"09:05:07.042", "4242", "my_desk", "GuestCard", "-7  (no card)",
        "12.346"}},
      {spied,
       {"09:05:07.042", "4242", "my_desk  " + std::string(kThroughSpyShortText),
        "GuestCard", "-7", "12.346"}},
  };
  for (const auto& each : cases) EXPECT_EQ(RowTextsOf(each.call), each.row);
  EXPECT_EQ(ProcessText(4242, "my_desk"), "4242  my_desk");
}

TEST(CallExportTest, SavesAsTextOnlyForATxtPath) {
  const struct {
    const char* path;
    ExportFormat format;
  } cases[] = {
      {"calls.txt", ExportFormat::kText},
      {"C:\\Calls.TXT", ExportFormat::kText},
      {"calls.jsonl", ExportFormat::kJsonLines},
      {"calls.txt.jsonl", ExportFormat::kJsonLines},
      {"txt", ExportFormat::kJsonLines},
      {"", ExportFormat::kJsonLines},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(ExportFormatFor(each.path), each.format) << each.path;
  }
}

}  // namespace
}  // namespace monitor
