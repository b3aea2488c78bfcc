// A saved trace read back into the monitor's calls: the lines each tool
// writes, the rows the monitor leaves out, the lines it refuses, its limit.
#include "monitor/trace_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <variant>

#include "monitor/call_export.h"
#include "monitor/monitor_texts.h"

namespace monitor {
namespace {

// quabel --json: the call alone, no process.
constexpr const char* kCommandLineRow =
    R"({"function":"Buzzer","args":{"port":1,"duration":50},"called":true,)"
    R"("status":0,"meaning":null,"outputs":{},"decoded":{},"ms":1.250,)"
    R"("automatic":false})";
// The spy's log: the process and thread, and whether it forwarded.
constexpr const char* kSpyRow =
    R"({"seq":3,"pid":41,"tid":42,"program":"desk",)"
    R"("start":"2026-12-15T09:15:42.007","library":"/opt/maker/libQuabel.so",)"
    R"("forwarded":true,"function":"GetDLLVersion","args":{},"called":true,)"
    R"("status":0,"meaning":"Success","outputs":{"version":{"text":"V1",)"
    R"("hex":"5631","terminated":true,"overran":false}},"decoded":{},)"
    R"("ms":0.500,"automatic":false,"trace":["first"],"dropped":5})";

// Reads text that must be accepted. A refusal is recorded as a failure but does not end the
// calling test, which gets an empty TraceFile; that is why callers assert the number of calls
// before they index into them.
TraceFile Read(const std::string& text) {
  std::istringstream in(text);
  auto read = ReadTraceFile(in, "trace.jsonl");
  if (const auto* error = std::get_if<std::string>(&read)) {
    ADD_FAILURE() << *error;
    return {};
  }
  return std::get<TraceFile>(std::move(read));
}

// The counterpart of Read for text that must be refused. An accepted text fails here, and the
// empty result then fails the caller's comparison too.
std::string Refusal(const std::string& text) {
  std::istringstream in(text);
  auto read = ReadTraceFile(in, "trace.jsonl");
  if (const auto* error = std::get_if<std::string>(&read)) return *error;
  ADD_FAILURE() << "read, not refused: " << text;
  return {};
}

// The optional parts are filled in too, such as the spy's thread and dropped count, so that one
// lost in saving or reading shows in the comparisons. The sequence is 9 so that it differs from
// the 1 a lone row gets on reading.
MonitoredCall SavedCall() {
  MonitoredCall call;
  call.sequence = 9;
  call.pid = 4242;
  call.program = "my_desk";
  call.at = {2026, 12, 15, 9, 15, 42, 7};
  call.ms = 12.5;
  call.call =
      cardlib::CallRecord{"ReadCard",
                          {cardlib::TracedNumber("port", 1)},
                          {cardlib::TracedText("cardHexStr", "0123ABCD")},
                          -2,
                          true};
  call.call.outputs[0].buffer_size = 513;
  call.meaning = "no card";
  call.through_spy = true;
  call.thread_id = 7;
  call.dropped = 2;
  return call;
}

TEST(TraceFileTest, TheMonitorsSaveReadsBackAsItWasShown) {
  const MonitoredCall saved = SavedCall();
  const TraceFile file = Read(CallAsJsonLine(saved));
  ASSERT_EQ(file.calls.size(), 1U);
  const MonitoredCall& read = file.calls[0];
  EXPECT_EQ(read.sequence, 1U);  // numbered as the file's rows
  EXPECT_EQ(read.pid, saved.pid);
  EXPECT_EQ(read.program, saved.program);
  EXPECT_EQ(read.at, saved.at);
  EXPECT_DOUBLE_EQ(read.ms, saved.ms);
  EXPECT_EQ(read.meaning, saved.meaning);
  EXPECT_TRUE(read.through_spy);
  EXPECT_EQ(read.thread_id, 7U);
  EXPECT_EQ(read.dropped, 2U);
  // The details and a second save say what the first did.
  EXPECT_EQ(CallAsText(read), CallAsText(saved));
  // The JSON line carries the sequence, so the expected call takes the 1 given on reading before
  // the two lines are compared. Comparing whole lines also covers what is not checked by field
  // above, such as arguments and outputs.
  MonitoredCall numbered = saved;
  numbered.sequence = 1;
  EXPECT_EQ(CallAsJsonLine(read), CallAsJsonLine(numbered));
}

TEST(TraceFileTest, EachToolsRowAsTheMonitorShowsIt) {
  const struct {
    const char* line;
    std::int32_t pid;
    const char* program;
    const char* function;
    int hour;
    double ms;
    bool through_spy;
    std::uint32_t thread_id;
    // A null meaning is filled in on reading: the command line's row has status 0 and comes back
    // as "success", while the spy's own "Success" stays as written.
    const char* meaning;
  } cases[] = {
      // No process and no time: as a call with none would show.
      {kCommandLineRow, 0, "", "Buzzer", 0, 1.25, false, 0, "success"},
      {kSpyRow, 41, "desk", "GetDLLVersion", 9, 0.5, true, 42, "Success"},
  };
  for (const auto& c : cases) {
    const TraceFile file = Read(c.line);
    ASSERT_EQ(file.calls.size(), 1U) << c.line;
    const MonitoredCall& call = file.calls[0];
    EXPECT_EQ(call.pid, c.pid) << c.line;
    EXPECT_EQ(call.program, c.program) << c.line;
    EXPECT_EQ(call.call.function, c.function) << c.line;
    EXPECT_EQ(call.at.hour, c.hour) << c.line;
    EXPECT_DOUBLE_EQ(call.ms, c.ms) << c.line;
    EXPECT_EQ(call.through_spy, c.through_spy) << c.line;
    EXPECT_EQ(call.thread_id, c.thread_id) << c.line;
    EXPECT_EQ(call.meaning.value_or("(none)"), c.meaning) << c.line;
  }
  // The spy's output gives its value twice, and 5631 in hex is the same two bytes as "V1", so this
  // holds whichever of the two the reader takes.
  const TraceFile spied = Read(kSpyRow);
  ASSERT_EQ(spied.calls.size(), 1U);
  ASSERT_EQ(spied.calls[0].call.outputs.size(), 1U);
  EXPECT_EQ(spied.calls[0].call.outputs[0].bytes, "V1");
}

TEST(TraceFileTest, RowsTheLiveMonitorLeavesOutAreCountedNotShown) {
  const std::string rows[] = {
      // quabel --json's control and the spy's row it did not forward.
      R"({"sim":"cards","cards":[]})",
      R"({"control":true,"function":"QuabelSim_PutCard"})",
      R"({"pid":41,"forwarded":false,"function":"Buzzer"})",
      R"({"function":"ReadCard","called":false})",
      // quabel watch --json between calls.
      R"({"encoder":{"cardInField":0,"slowMs":0,"noAnswer":false}})",
  };
  // The blank line must be neither a call nor a skipped row, the \r\n endings must not spoil a
  // row, and the last row must be read without a newline after it. So eight lines give 2 calls and
  // 5 skipped rows.
  std::string text = std::string(kCommandLineRow) + "\n\n";
  for (const std::string& row : rows) text += row + "\r\n";
  text += kSpyRow;
  const TraceFile file = Read(text);
  ASSERT_EQ(file.calls.size(), 2U);
  EXPECT_EQ(file.calls[0].call.function, "Buzzer");
  EXPECT_EQ(file.calls[1].call.function, "GetDLLVersion");
  EXPECT_EQ(file.calls[1].sequence, 2U);
  EXPECT_EQ(file.skipped, std::size(rows));
  EXPECT_EQ(file.left_out, 0U);
  EXPECT_EQ(TraceFileText("/tmp/trace.jsonl", file),
            "/tmp/trace.jsonl\n2" + std::string(kFileCallsText) + "\n5" +
                std::string(kFileSkippedText));
  EXPECT_EQ(TraceFileName("/tmp/trace.jsonl"), "trace.jsonl");
}

TEST(TraceFileTest, ABadLineRefusesTheFileNamingTheLine) {
  const struct {
    // A row should break just one rule, so that the reason reported does not hang on the order of
    // the reader's checks. Some sit right at an edge: 4294967296 is 2 to the 32nd, one more than
    // 32 bits hold, "5" is half a byte of hex, and 30 February has the right form but is no date.
    std::string row;
    const char* why;
  } cases[] = {
      {"{not json", "not JSON"},
      {"[1,2]", "not a JSON object"},
      {R"({"function":"Buzzer","args":{"port":1,"duration":50},"outputs":{}})",
       "status is missing"},
      {R"({"function":"Format","args":{},"outputs":{},"status":0})",
       "function 'Format' is none of the library's functions"},
      {R"({"function":"GetDLLVersion","args":{},"status":0,"outputs":{)"
       R"("version":{"hex":"5"}}})",
       "outputs.version.hex is not hexadecimal bytes"},
      {R"({"pid":-1,"function":"GetDLLVersion","args":{},"status":0,)"
       R"("outputs":{"version":{"hex":""}}})",
       "pid is not a process id"},
      {R"({"program":7,"function":"GetDLLVersion","args":{},"status":0,)"
       R"("outputs":{"version":{"hex":""}}})",
       "program is not a string"},
      {R"({"start":"2026-02-30T09:15:42.007","function":"GetDLLVersion",)"
       R"("args":{},"status":0,"outputs":{"version":{"hex":""}}})",
       "start is not a time like 2026-12-15T09:15:42.007"},
      {R"({"ms":-1,"function":"GetDLLVersion","args":{},"status":0,)"
       R"("outputs":{"version":{"hex":""}}})",
       "ms is not a number of milliseconds"},
      {R"({"through":"mail","function":"GetDLLVersion","args":{},)"
       R"("status":0,"outputs":{"version":{"hex":""}}})",
       "through is not \"host\" or \"spy\""},
      {R"({"tid":4294967296,"function":"GetDLLVersion","args":{},)"
       R"("status":0,"outputs":{"version":{"hex":""}}})",
       "tid is not a count of 32 bits"},
      {R"({"meaning":1,"function":"GetDLLVersion","args":{},"status":0,)"
       R"("outputs":{"version":{"hex":""}}})",
       "meaning is not a string or null"},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string(kCommandLineRow) + "\n" + c.row + "\n" + kSpyRow + "\n";
    EXPECT_EQ(Refusal(text), "trace.jsonl: line 2: " + std::string(c.why))
        << c.row;
  }
}

TEST(TraceFileTest, ALineLongerThanAnyTraceLineIsRefusedUnread) {
  // 2 to the 20th is 1048576, so this line is one byte over the longest allowed.
  const std::string text = std::string(kCommandLineRow) + "\n" +
                           std::string((std::size_t{1} << 20) + 1, ' ') + "\n";
  EXPECT_EQ(Refusal(text),
            "trace.jsonl: line 2: longer than 1048576 bytes, "
            "which no trace line is");
}

TEST(TraceFileTest, KeepsTheNewestCallsUpToTheMonitorsLimitAndSaysSo) {
  std::string text;
  for (std::size_t i = 0; i < kCallLimit + 3; ++i) {
    // The duration is the row's index, which lets the checks below tell which calls were kept. The
    // first three go: with a limit of 20000, rows 0 to 20002 are written and 3 to 20002 remain.
    text += R"({"function":"Buzzer","args":{"port":1,"duration":)" +
            std::to_string(i) +
            R"(},"called":true,"status":0,"outputs":{},"ms":0})" + "\n";
  }
  const TraceFile file = Read(text);
  ASSERT_EQ(file.calls.size(), kCallLimit);
  EXPECT_EQ(file.left_out, 3U);
  EXPECT_EQ(file.calls.front().call.arguments.at(1).number, 3);
  EXPECT_EQ(file.calls.back().call.arguments.at(1).number,
            static_cast<std::int32_t>(kCallLimit + 2));
  EXPECT_EQ(file.calls.front().sequence, 1U);
  EXPECT_EQ(file.calls.back().sequence, kCallLimit);
  // The newline before the 3 makes the count start its line, so the 3 cannot be the tail of a
  // larger number. The 20000 is written out here and does not follow kCallLimit as the other
  // checks do.
  EXPECT_NE(TraceFileText("trace.jsonl", file)
                .find("\n3" + std::string(kFileLeftOutText) + " 20000"),
            std::string::npos)
      << TraceFileText("trace.jsonl", file);
}

TEST(TraceFileTest, AFileThatCannotBeOpenedIsNamed) {
  auto read = OpenTraceFile("/nonexistent/trace.jsonl");
  // std::get throws on the wrong alternative, so the test stops here if the file was opened after
  // all.
  ASSERT_TRUE(std::holds_alternative<std::string>(read));
  EXPECT_EQ(std::get<std::string>(read),
            "/nonexistent/trace.jsonl: cannot be read");
}

}  // namespace
}  // namespace monitor
