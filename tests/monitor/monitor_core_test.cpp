// The monitor's toolkit-free parts: a served call as the trace keeps it,
// the summary per function and the saved JSON lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <random>
#include <set>
#include <string>

#include "abi/quabel.h"
#include "abi/quabel_sim.h"
#include "monitor/call_export.h"
#include "monitor/call_history.h"
#include "monitor/call_summary.h"
#include "monitor/encoder_state_text.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitored_call.h"
#include "monitor/process_choices.h"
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

// The texts a history of `calls` must hold: programs, functions, argument
// names and meanings.
std::set<std::string> TextsOf(const std::deque<MonitoredCall>& calls) {
  std::set<std::string> texts;
  for (const MonitoredCall& call : calls) {
    texts.insert(call.program);
    texts.insert(call.call.function);
    if (call.meaning) texts.insert(*call.meaning);
    for (const auto* values : {&call.call.arguments, &call.call.outputs}) {
      for (const cardlib::TracedValue& value : *values) {
        texts.insert(value.name);
      }
    }
  }
  return texts;
}

// The history against a plain deque of whole calls and a full recount, over
// random runs of batches, drops and clears, with long-lived processes and
// one-shot ones: every kept call made again as it came, each filter's rows
// and what dropping takes from them, and the running summary of each
// filter exactly what `Summarise` counts, the spy's rows that are the
// host's calls too. The processes are those with kept calls, in the order
// they came, and the process filter's list, edited as they come and go
// and chosen from at random, shows them and the chosen row; the texts held
// are those of the kept calls, so nothing stays behind a process that went.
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
    ProcessChoices choices;
    history.WatchProcesses(&choices);
    // The filter's list as a window keeps it: row 0 for all processes.
    std::vector<std::pair<std::int32_t, std::string>> list = {{0, "all"}};
    std::deque<MonitoredCall> expected;
    std::vector<std::int32_t> present;  // the processes, as they came
    std::int32_t one_shot = 1000;       // the newest one-shot process
    std::uint64_t sequence = 1;
    for (int step = 0; step < 60; ++step) {
      if (pick(40) == 0) {
        history.Clear();
        expected.clear();
        present.clear();
      } else {
        std::vector<MonitoredCall> batch(1 + pick(limit + 2));
        for (MonitoredCall& call : batch) {
          // A quarter of the calls from programs that run once, each a
          // process of its own.
          const bool once = pick(4) == 0;
          if (once) ++one_shot;
          const std::int32_t pid = once ? one_shot : pids.at(pick(pids.size()));
          call = *FromServed(
              GuestCardServed(pid, static_cast<std::int32_t>(pick(3)) - 1,
                              std::chrono::microseconds(pick(5000))),
              sequence++);
          if (once) call.program = "run_" + std::to_string(pid);
          call.call.function = functions.at(pick(functions.size()));
          call.through_spy = pick(5) < 2;
          if (call.through_spy) {
            call.ms = static_cast<double>(pick(4000)) / 8.0;
            call.meaning = std::nullopt;
            if (pick(3) == 0) call.meaning = "meaning " + std::to_string(pid);
          }
        }
        // What is kept of the batch, what goes to make room for it, and
        // then the processes as they go and come.
        const std::size_t kept_of_batch = std::min(batch.size(), limit);
        const std::size_t room_wanted = expected.size() + kept_of_batch;
        const std::size_t drop_kept =
            room_wanted > limit ? std::min(room_wanted - limit, expected.size())
                                : 0;
        const std::size_t dropped = drop_kept + (batch.size() - kept_of_batch);
        for (std::size_t i = 0; i < drop_kept; ++i) expected.pop_front();
        std::erase_if(present, [&](std::int32_t pid) {
          return std::none_of(
              expected.begin(), expected.end(),
              [pid](const MonitoredCall& call) { return call.pid == pid; });
        });
        for (std::size_t i = batch.size() - kept_of_batch; i < batch.size();
             ++i) {
          expected.push_back(batch[i]);
          if (std::find(present.begin(), present.end(), batch[i].pid) ==
              present.end()) {
            present.push_back(batch[i].pid);
          }
        }
        ASSERT_EQ(history.Add(batch), dropped) << seed;
      }
      if (pick(5) == 0) choices.Choose(pick(list.size() + 1));
      for (const ProcessChoices::Edit& edit : choices.TakeEdits()) {
        if (edit.kind == ProcessChoices::Edit::Kind::kRemove) {
          ASSERT_LT(edit.row, list.size());
          ASSERT_GT(edit.row, 0U) << "all processes stays";
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(edit.row));
        } else {
          ASSERT_EQ(edit.row, list.size());
          list.emplace_back(edit.pid, edit.text);
        }
      }

      ASSERT_EQ(history.size(), expected.size()) << seed;
      const std::vector<CallHistory::Process> processes = history.Processes();
      ASSERT_EQ(processes.size(), present.size()) << seed;
      std::vector<std::pair<std::int32_t, std::string>> listed;
      for (std::size_t i = 0; i < present.size(); ++i) {
        ASSERT_EQ(processes[i].pid, present[i]) << seed;
        const auto first = std::find_if(
            expected.begin(), expected.end(),
            [&](const MonitoredCall& call) { return call.pid == present[i]; });
        ASSERT_EQ(processes[i].program, first->program);
        listed.emplace_back(present[i],
                            ProcessText(present[i], first->program));
      }
      // The list shows the processes, and the chosen row even when its
      // process went: then it shows no calls.
      const std::size_t chosen = choices.chosen_row();
      ASSERT_EQ(choices.process_rows() + 1, list.size());
      ASSERT_LT(chosen, list.size());
      ASSERT_EQ(choices.filter().pid,
                chosen == 0 ? std::nullopt
                            : std::optional<std::int32_t>(list[chosen].first));
      auto shown = list;
      shown.erase(shown.begin());
      if (chosen > 0 && std::find(present.begin(), present.end(),
                                  list[chosen].first) == present.end()) {
        shown.erase(shown.begin() + static_cast<std::ptrdiff_t>(chosen - 1));
        ASSERT_EQ(history.ShownCount(choices.filter()), 0U);
      }
      ASSERT_EQ(shown, listed) << seed;

      const std::set<std::string> texts = TextsOf(expected);
      ASSERT_EQ(history.InternedTexts(), texts.size()) << seed;

      const std::vector<MonitoredCall> kept = history.Calls();
      for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_EQ(CallAsJsonLine(kept[i]), CallAsJsonLine(expected[i]));
        ASSERT_EQ(history.Find(expected[i].sequence).value().sequence,
                  expected[i].sequence);
      }
      const std::size_t dropping = pick(limit + 1);
      std::vector<CallFilter> each_filter(filters.begin(), filters.end());
      each_filter.push_back({one_shot});
      for (const CallFilter& filter : each_filter) {
        std::vector<std::uint64_t> shown_rows;
        std::size_t shown_dropping = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) {
          if (!filter.Shows(kept[i])) continue;
          shown_rows.push_back(kept[i].sequence);
          if (i < dropping) ++shown_dropping;
        }
        ASSERT_EQ(history.ShownCount(filter), shown_rows.size());
        for (std::size_t row = 0; row < shown_rows.size(); ++row) {
          ASSERT_EQ(history.Shown(filter, row).sequence, shown_rows[row]);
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

// A filter set on a process that goes: its row stays while chosen, showing
// no calls, and goes once another row is chosen; should that process id
// call again first, the choice follows it to its new row.
TEST(ProcessChoicesTest, TheChosenRowOutlivesItsProcessUntilAnotherIsChosen) {
  using List = std::vector<std::string>;
  CallHistory history(2);
  ProcessChoices choices;
  history.WatchProcesses(&choices);
  List list = {"all"};
  const auto apply = [&] {
    for (const ProcessChoices::Edit& edit : choices.TakeEdits()) {
      if (edit.kind == ProcessChoices::Edit::Kind::kRemove) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(edit.row));
      } else {
        list.push_back(edit.text);
      }
    }
    return list;
  };
  std::uint64_t sequence = 0;
  const auto call = [&](std::int32_t pid) {
    history.Add({*FromServed(
        GuestCardServed(pid, 0, std::chrono::microseconds(1)), ++sequence)});
    return apply();
  };
  const auto row = [](std::int32_t pid) { return ProcessText(pid, "my_desk"); };

  call(10);
  EXPECT_EQ(call(20), (List{"all", row(10), row(20)}));
  choices.Choose(1);
  EXPECT_EQ(call(30), (List{"all", row(10), row(20), row(30)}))
      << "10's only call went; chosen, its row stays";
  EXPECT_EQ(choices.chosen_row(), 1U);
  EXPECT_EQ(choices.filter().pid, 10);
  EXPECT_EQ(history.ShownCount(choices.filter()), 0U);

  choices.Choose(3);
  EXPECT_EQ(apply(), (List{"all", row(20), row(30)}));
  EXPECT_EQ(choices.chosen_row(), 2U);
  EXPECT_EQ(choices.filter().pid, 30);

  EXPECT_EQ(call(40), (List{"all", row(30), row(40)})) << "20 went unchosen";
  EXPECT_EQ(call(50), (List{"all", row(30), row(40), row(50)}));
  EXPECT_EQ(call(30), (List{"all", row(50), row(30)}))
      << "30 came again: the choice follows it to the end";
  EXPECT_EQ(choices.chosen_row(), 2U);
  EXPECT_EQ(history.ShownCount(choices.filter()), 1U);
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
