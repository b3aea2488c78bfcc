#include "monitor/monitor_form.h"

#include <algorithm>
#include <utility>

namespace monitor {
namespace {

using panel::Rect;
using panel::Size;

struct Heights {
  int label = 0;
  int field = 0;
  int button = 0;
};

Heights HeightsFor(const MonitorMetrics& metrics) {
  return {.label = metrics.line_height + 2,
          .field = metrics.line_height + 8,
          .button = metrics.line_height + 12};
}

int EncoderColumnWidth(const MonitorMetrics& metrics) {
  return metrics.char_width * kEncoderColumnChars;
}

int ButtonWidth(std::size_t row, const MonitorMetrics& metrics) {
  return std::max(metrics.char_width * kButtonMinimumChars,
                  metrics.text_size(row, 0).width + 2 * kCellPadding);
}

// The height of the trace column's line that row `row` begins, when it
// takes no share of the column's rest, and the room left after it.
std::pair<int, int> TraceLineHeight(std::size_t row, const Heights& heights) {
  switch (kMonitorControls.at(row).kind) {
    case MonitorControlKind::kLabel:
      // Beside its field, the field's line; else right above its field.
      if (SharesItsLine(row)) return {heights.field, kMonitorGap};
      return {heights.label, 0};
    case MonitorControlKind::kButton:
      return {heights.button, kMonitorGap};
    default:
      return {heights.field, kMonitorGap};
  }
}

// Whether `described` begins a line of the trace column.
bool BeginsTraceLine(const MonitorControl& described) {
  return described.column == MonitorColumn::kTrace &&
         !described.beside_previous;
}

// Places the rows `row` to `last` of a line that takes no share of the
// column's rest, within `line`.
void PlaceTraceLine(std::size_t row, std::size_t last, const Rect& line,
                    const Heights& heights, const MonitorMetrics& metrics,
                    MonitorPlaces& places) {
  if (kMonitorControls.at(row).kind == MonitorControlKind::kButton) {
    int button_left = line.left;
    for (std::size_t each = row; each <= last; ++each) {
      const int button_width = ButtonWidth(each, metrics);
      places.at(each) = {button_left, line.top, button_width, heights.button};
      button_left += button_width + kMonitorGap;
    }
  } else if (last > row) {
    // A label beside its field: as wide as its text, centred on the
    // field's line; the field takes the rest.
    const int label_width = metrics.text_size(row, 0).width;
    places.at(row) = {line.left,
                      line.top + (heights.field - heights.label) / 2 + 1,
                      label_width, heights.label};
    places.at(last) = {line.left + label_width + kMonitorGap, line.top,
                       line.width - label_width - kMonitorGap,
                       heights.field * kOpenListLines};
  } else {
    places.at(row) = line;
  }
}

void LayOutTrace(Size client, const MonitorMetrics& metrics,
                 MonitorPlaces& places) {
  const Heights heights = HeightsFor(metrics);
  const int width =
      std::max(metrics.char_width * 20,
               client.width - 3 * kMonitorMargin - EncoderColumnWidth(metrics));
  const int left = kMonitorMargin;
  // What the rows that share nothing take, so the shares know the rest.
  int fixed = 0;
  int shares = 0;
  int last_after = 0;  // the bottom margin takes its place
  for (std::size_t row = 0; row < kMonitorControls.size(); ++row) {
    const MonitorControl& described = kMonitorControls.at(row);
    if (!BeginsTraceLine(described)) continue;
    shares += described.height_share;
    const auto [height, after] = TraceLineHeight(row, heights);
    last_after = described.height_share > 0 ? kMonitorGap : after;
    fixed += (described.height_share > 0 ? 0 : height) + last_after;
  }
  const int shared =
      std::max(6 * metrics.line_height,
               client.height - 2 * kMonitorMargin - fixed + last_after);
  int top = kMonitorMargin;
  int shared_left = shared;
  int shares_left = shares;
  for (std::size_t row = 0; row < kMonitorControls.size(); ++row) {
    const MonitorControl& described = kMonitorControls.at(row);
    if (!BeginsTraceLine(described)) continue;
    // The line: this row and those beside it.
    std::size_t last = row;
    while (SharesItsLine(last)) ++last;
    if (described.height_share > 0) {
      // The last share takes what rounding left.
      const int height = shares_left == described.height_share
                             ? shared_left
                             : shared * described.height_share / shares;
      places.at(row) = {left, top, width, height};
      shared_left -= height;
      shares_left -= described.height_share;
      top += height + kMonitorGap;
      continue;
    }
    const auto [height, after] = TraceLineHeight(row, heights);
    PlaceTraceLine(row, last, {left, top, width, height}, heights, metrics,
                   places);
    top += height + after;
  }
}

// Returns how far down the column reaches.
int LayOutEncoder(Size client, const MonitorMetrics& metrics,
                  MonitorPlaces& places) {
  const Heights heights = HeightsFor(metrics);
  const int width = EncoderColumnWidth(metrics);
  const int left = std::max(metrics.char_width * 20,
                            client.width - 3 * kMonitorMargin - width) +
                   2 * kMonitorMargin;
  // Inside a group box, clear of its frame.
  const int inner_left = left + kMonitorGap + 2;
  const int inner_width = width - 2 * (kMonitorGap + 2);
  int top = kMonitorMargin;
  std::size_t group = kNoMonitorRow;
  const auto close_group = [&] {
    if (group == kNoMonitorRow) return;
    Rect& box = places.at(group);
    box.height = top - box.top;
    top += kMonitorGap;
    group = kNoMonitorRow;
  };
  for (std::size_t row = 0; row < kMonitorControls.size(); ++row) {
    const MonitorControl& described = kMonitorControls.at(row);
    if (described.column != MonitorColumn::kEncoder) continue;
    if (!described.framed) close_group();
    const int x = described.framed ? inner_left : left;
    const int w = described.framed ? inner_width : width;
    Rect& place = places.at(row);
    switch (described.kind) {
      case MonitorControlKind::kGroupBox:
        group = row;
        place = {left, top, width, 0};
        // Its caption's line.
        top += heights.label + kMonitorGap / 2;
        break;
      case MonitorControlKind::kHostText:
        place = {x, top, w, metrics.text_size(row, w).height};
        top += place.height + kMonitorGap;
        break;
      case MonitorControlKind::kStateText:
      case MonitorControlKind::kHeldCall:
        place = {x, top, w, described.lines * metrics.line_height};
        top += place.height + kMonitorGap;
        break;
      case MonitorControlKind::kLabel:
        // Above its field: the column is too narrow for both in a line.
        place = {x, top, w, heights.label};
        top += heights.label;
        break;
      case MonitorControlKind::kFunctionList:
      case MonitorControlKind::kProcessList:
        place = {x, top, w, heights.field * kOpenListLines};
        top += heights.field + kMonitorGap / 2;
        break;
      case MonitorControlKind::kButton:
        place = {x, top, ButtonWidth(row, metrics), heights.button};
        top += heights.button + kMonitorGap;
        break;
      case MonitorControlKind::kCheckBox:
        // The box's own square takes some room left of its text.
        place = {x, top, w,
                 metrics.text_size(row, w - 2 * metrics.line_height).height +
                     kMonitorGap};
        top += place.height + kMonitorGap;
        break;
      default:
        place = {x, top, w, heights.field};
        top += heights.field + kMonitorGap / 2;
        break;
    }
  }
  close_group();
  return top - kMonitorGap;
}

}  // namespace

MonitorPlaces LayOutMonitor(Size client, const MonitorMetrics& metrics) {
  MonitorPlaces places{};
  LayOutTrace(client, metrics, places);
  LayOutEncoder(client, metrics, places);
  return places;
}

Size MonitorMinimumClientSize(const MonitorMetrics& metrics) {
  const Heights heights = HeightsFor(metrics);
  // The widest line of the trace's column, and its rows of fixed height
  // with six lines for the boxes that share the rest.
  int widest = 0;
  int fixed = 0;
  for (std::size_t row = 0; row < kMonitorControls.size(); ++row) {
    const MonitorControl& described = kMonitorControls.at(row);
    if (described.column != MonitorColumn::kTrace ||
        described.beside_previous) {
      continue;
    }
    int line = 0;
    for (std::size_t each = row;; ++each) {
      if (kMonitorControls.at(each).kind == MonitorControlKind::kButton) {
        line += ButtonWidth(each, metrics) + kMonitorGap;
      }
      if (!SharesItsLine(each)) break;
    }
    widest = std::max(widest, line);
    const auto [height, after] = TraceLineHeight(row, heights);
    fixed += (described.height_share > 0 ? 0 : height) + after;
  }
  const int encoder = EncoderColumnWidth(metrics);
  // The encoder's column stands as high as its controls need, whatever
  // the client's height.
  MonitorPlaces places{};
  const int encoder_bottom =
      LayOutEncoder({2 * encoder + 3 * kMonitorMargin, 0}, metrics, places);
  return {std::max(2 * encoder, widest + encoder) + 3 * kMonitorMargin,
          std::max({kMonitorMinimumLines * metrics.line_height,
                    encoder_bottom + kMonitorMargin,
                    fixed + 6 * metrics.line_height + 2 * kMonitorMargin})};
}

void Perform(MonitorAction action, MonitorActions& actions) {
  switch (action) {
    case MonitorAction::kFilter:
      actions.ShowCalls();
      break;
    case MonitorAction::kSaveCalls:
      actions.Save();
      break;
    case MonitorAction::kCopyCalls:
      actions.Copy();
      break;
    case MonitorAction::kClearCalls:
      actions.Clear();
      break;
    case MonitorAction::kSetFailNext:
      actions.SetFailNext();
      break;
    case MonitorAction::kSetSlow:
      actions.SetSlow();
      break;
    case MonitorAction::kSetNoAnswer:
      actions.SetNoAnswer();
      break;
    case MonitorAction::kLayCard:
      actions.LayCard();
      break;
    case MonitorAction::kNone:
      break;
  }
}

void TakeCalls(MonitorFeed& feed, MonitorActions& actions) {
  if (const std::optional<desk::EncoderState> state = feed.TakeState()) {
    actions.ShowState(*state);
  }
  actions.AddCalls(feed.TakeAll());
}

}  // namespace monitor
