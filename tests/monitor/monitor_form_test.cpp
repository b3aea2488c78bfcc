// The monitor window's description and the places both front ends take
// from it.
#include "monitor/monitor_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace monitor {
namespace {

using panel::Rect;
using panel::Size;

// A face of 13-pixel lines and 7-pixel characters; a text as wide as its
// bytes, wrapped where a width is given. What the window writes itself
// (the host's place, a state) is taken as 60 characters long.
MonitorMetrics Metrics() {
  return {.line_height = 13,
          .char_width = 7,
          .text_size = [](std::size_t row, int width) {
            const std::size_t length = kMonitorControls.at(row).text.size();
            const int one_line = 7 * static_cast<int>(length > 0 ? length : 60);
            const int lines =
                width > 0 ? std::max(1, (one_line + width - 1) / width) : 1;
            return Size{width > 0 ? std::min(one_line, width) : one_line,
                        13 * lines};
          }};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.top >= outer.top &&
         inner.Right() <= outer.Right() && inner.Bottom() <= outer.Bottom();
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() &&
         b.top < a.Bottom();
}

// The part of a drop-down list's place that stands closed.
Rect Closed(std::size_t row, Rect place) {
  const MonitorControlKind kind = kMonitorControls.at(row).kind;
  if (kind == MonitorControlKind::kProcessList ||
      kind == MonitorControlKind::kFunctionList) {
    place.height /= kOpenListLines;
  }
  return place;
}

std::size_t GroupOf(std::size_t row) {
  while (row > 0 &&
         kMonitorControls.at(row).kind != MonitorControlKind::kGroupBox) {
    --row;
  }
  return row;
}

class MonitorLayoutTest : public ::testing::TestWithParam<Size> {};

// At the start size, at the smallest and on large screens: every control
// whole inside the client area, none over another but a group box over
// what it frames, the trace's column left of the encoder's.
TEST_P(MonitorLayoutTest, EveryControlStandsWholeAndAlone) {
  const Size client = GetParam();
  const MonitorPlaces places = LayOutMonitor(client, Metrics());
  const Rect area{0, 0, client.width, client.height};
  int trace_right = 0;
  int encoder_left = client.width;
  for (std::size_t row = 0; row < places.size(); ++row) {
    const MonitorControl& described = kMonitorControls.at(row);
    const Rect place = Closed(row, places.at(row));
    EXPECT_TRUE(place.width > 0 && place.height > 0 && Inside(place, area))
        << row << " " << described.name;
    if (described.framed) {
      EXPECT_TRUE(Inside(place, places.at(GroupOf(row)))) << described.name;
    }
    if (described.column == MonitorColumn::kTrace) {
      trace_right = std::max(trace_right, place.Right());
    } else {
      encoder_left = std::min(encoder_left, place.left);
    }
    for (std::size_t other = row + 1; other < places.size(); ++other) {
      if (kMonitorControls.at(other).framed && GroupOf(other) == row) continue;
      EXPECT_FALSE(Overlap(place, Closed(other, places.at(other))))
          << described.name << " " << row << " over " << other;
    }
  }
  EXPECT_LT(trace_right, encoder_left);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MonitorLayoutTest,
                         ::testing::Values(kMonitorStartSize,
                                           MonitorMinimumClientSize(Metrics()),
                                           Size{1366, 700}, Size{1920, 1000}));

// The table, the selected call and the summary share the trace column's
// rest as 3 : 2 : 1, and a taller window gives it all to them.
TEST(MonitorLayoutSharesTest, TheBoxesShareTheRestAsDescribed) {
  const std::size_t calls = MonitorRow("Calls");
  const std::size_t details = MonitorRow("CallDetails");
  const std::size_t summary = MonitorRow("Summary");
  for (const int height : {640, 1000}) {
    const MonitorPlaces places = LayOutMonitor({1100, height}, Metrics());
    const int shared = places.at(calls).height + places.at(details).height +
                       places.at(summary).height;
    EXPECT_NEAR(places.at(calls).height, shared * 3 / 6, 1) << height;
    EXPECT_NEAR(places.at(details).height, shared * 2 / 6, 1) << height;
    EXPECT_EQ(places.at(summary).Bottom(), height - kMonitorMargin) << height;
  }
}

// A label beside its list sits on the list's line, the list taking what
// the label leaves; the buttons side by side, each wide enough for its
// caption.
TEST(MonitorLayoutLinesTest, ControlsThatShareALineStandSideBySide) {
  const MonitorPlaces places = LayOutMonitor(kMonitorStartSize, Metrics());
  const std::size_t list = MonitorRow("ProcessFilter");
  const Rect label = places.at(list - 1);
  EXPECT_EQ(places.at(list).left, label.Right() + kMonitorGap);
  EXPECT_GT(label.top, places.at(list).top);
  const std::size_t save = MonitorRow("SaveCalls");
  for (const std::size_t row : {save + 1, save + 2}) {
    EXPECT_EQ(places.at(row).top, places.at(save).top);
    EXPECT_EQ(places.at(row).left, places.at(row - 1).Right() + kMonitorGap);
    EXPECT_GE(places.at(row).width,
              Metrics().text_size(row, 0).width + 2 * kCellPadding);
  }
}

// Records which member an action called, and in what order the feed's
// state and calls came.
class RecordedActions : public MonitorActions {
 public:
  std::vector<std::string> called;
  void AddCalls(std::vector<MonitoredCall> calls) override {
    called.push_back("AddCalls " + std::to_string(calls.size()));
  }
  void ShowState(const desk::EncoderState& state) override {
    called.push_back("ShowState " + std::to_string(state.slow_ms));
  }
  void ShowCalls() override { called.emplace_back("ShowCalls"); }
  void Save() override { called.emplace_back("Save"); }
  void Copy() override { called.emplace_back("Copy"); }
  void Clear() override { called.emplace_back("Clear"); }
  void SetFailNext() override { called.emplace_back("SetFailNext"); }
  void SetSlow() override { called.emplace_back("SetSlow"); }
  void SetNoAnswer() override { called.emplace_back("SetNoAnswer"); }
  void LayCard() override { called.emplace_back("LayCard"); }
};

TEST(MonitorActionsTest, EachControlsActionCallsItsMember) {
  const struct {
    const char* control;
    const char* member;
  } cases[] = {
      {"ProcessFilter", "ShowCalls"}, {"SaveCalls", "Save"},
      {"CopyCalls", "Copy"},          {"ClearCalls", "Clear"},
      {"SetFailNext", "SetFailNext"}, {"SlowMs", "SetSlow"},
      {"NoAnswer", "SetNoAnswer"},    {"PutCardData", "LayCard"},
      {"LayCard", "LayCard"},
  };
  for (const auto& each : cases) {
    RecordedActions actions;
    Perform(kMonitorControls.at(MonitorRow(each.control)).on_activate, actions);
    EXPECT_EQ(actions.called, std::vector<std::string>{each.member})
        << each.control;
  }
  RecordedActions none;
  Perform(MonitorAction::kNone, none);
  EXPECT_TRUE(none.called.empty());
}

// The state first, so the faults shown belong with the calls that follow;
// a feed without a new state hands only the calls.
TEST(MonitorActionsTest, TakeCallsHandsTheStateBeforeTheCalls) {
  MonitorFeed feed;
  desk::ServedCall served;
  served.pid = 41;
  served.program = "front_desk";
  served.function = "initializeUSB";
  served.arguments = {desk::Value::Number(1)};
  feed.Served(served);
  desk::EncoderState state;
  state.slow_ms = 1500;
  feed.EncoderChanged(state);
  RecordedActions actions;
  TakeCalls(feed, actions);
  EXPECT_EQ(actions.called,
            (std::vector<std::string>{"ShowState 1500", "AddCalls 1"}));
  actions.called.clear();
  TakeCalls(feed, actions);
  EXPECT_EQ(actions.called, std::vector<std::string>{"AddCalls 0"});
}

}  // namespace
}  // namespace monitor
