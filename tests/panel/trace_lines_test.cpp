#include "panel/trace_lines.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace panel {
namespace {

TEST(TraceLinesTest, KeepsEachLineOfARecordAndGivesTheTextBack) {
  TraceLines trace;
  EXPECT_EQ(trace.Text(), "");
  trace.Append("09:15:42.007  ReadCard = 0\n    cardHexStr -> \"01\"");
  trace.Append("09:15:43.000  Buzzer = 0");
  trace.Append("");  // an empty record is still a line
  ASSERT_EQ(trace.size(), 4U);
  EXPECT_EQ(trace.Line(1), "    cardHexStr -> \"01\"");
  EXPECT_EQ(trace.Line(3), "");
  EXPECT_EQ(trace.Text(),
            "09:15:42.007  ReadCard = 0\n    cardHexStr -> \"01\"\n"
            "09:15:43.000  Buzzer = 0\n");
}

TEST(TraceLinesTest, TheRunningLineGivesWayToTheRecord) {
  TraceLines trace;
  trace.Append("a");
  EXPECT_FALSE(trace.DropRunning());  // a record is not a running line
  trace.AppendRunning("ReadCard  running: no answer for 1 s");
  EXPECT_TRUE(trace.DropRunning());
  trace.AppendRunning("ReadCard  running: no answer for 2 s");
  EXPECT_EQ(trace.Text(), "a\nReadCard  running: no answer for 2 s");
  EXPECT_TRUE(trace.DropRunning());
  EXPECT_FALSE(trace.DropRunning());
  trace.Append("ReadCard = 0");
  EXPECT_EQ(trace.Text(), "a\nReadCard = 0");

  trace.AppendRunning("r");
  trace.Clear();
  EXPECT_FALSE(trace.DropRunning());
  EXPECT_EQ(trace.size(), 0U);
}

// Lines "from" to "to" - 1, one record each; how many of the oldest went.
std::size_t AppendNumbered(TraceLines& trace, int from, int to) {
  std::size_t dropped = 0;
  for (int line = from; line < to; ++line) {
    dropped += trace.Append(std::to_string(line));
  }
  return dropped;
}

TEST(TraceLinesTest, PastTheLimitTheOldestGoInSteps) {
  TraceLines trace(/*limit=*/10, /*dropped_at_once=*/4);
  EXPECT_EQ(AppendNumbered(trace, 0, 10), 0U);
  // The eleventh line makes room for four more before the next drop.
  EXPECT_EQ(trace.Append("10"), 5U);
  ASSERT_EQ(trace.size(), 6U);
  EXPECT_EQ(trace.Line(0), "5");
  EXPECT_EQ(trace.Line(5), "10");
  EXPECT_EQ(AppendNumbered(trace, 11, 15), 0U);
  // A record of several lines past the limit keeps all of its own.
  EXPECT_EQ(trace.Append("a\nb\nc"), 7U);
  EXPECT_EQ(trace.Text(), "12\n13\n14\na\nb\nc");
}

TEST(TraceLinesTest, TheNewestLineIsNeverTheOneDropped) {
  TraceLines tiny(/*limit=*/1, /*dropped_at_once=*/5);
  tiny.Append("record");
  EXPECT_EQ(tiny.AppendRunning("running"), 1U);
  EXPECT_EQ(tiny.Text(), "running");
  EXPECT_TRUE(tiny.DropRunning());
}

}  // namespace
}  // namespace panel
