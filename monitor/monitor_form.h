// The encoder monitor's window described once as data: its controls, their
// kinds, the column each sits in, their texts, what each does, and how the
// columns share the window. The Qt and the Win32 monitor both build
// themselves from this table in one loop, so the two cannot drift apart;
// the Win32 one, which places each control itself, takes the places from
// LayOutMonitor. No toolkit here.
//
// Texts are UTF-8; a '&' marks the letter that reaches a control with Alt.
#ifndef MONITOR_MONITOR_FORM_H_
#define MONITOR_MONITOR_FORM_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "cardlib/simulator_controls.h"
#include "desk/protocol.h"
#include "monitor/monitor_feed.h"
#include "monitor/monitor_texts.h"
#include "monitor/monitored_call.h"
#include "panel/panel_texts.h"
#include "panel/placement.h"

namespace monitor {

enum class MonitorControlKind : std::uint8_t {
  kLabel,        // names the control after it; Alt moves there
  kProcessList,  // a drop-down list: all processes, then each one seen
  kCallTable,    // the calls, a row each, in kCallColumns
  kFixedText,    // many lines to read and copy, in a fixed face
  kButton,
  kHostText,      // the host's name, and below it where programs reach it
  kStateText,     // a few lines the window writes, wrapped
  kHeldCall,      // the call the faults hold; in sight only while one is
  kGroupBox,      // frames the rows after it that say `framed`
  kFunctionList,  // a drop-down list of the nine functions
  kNumber,        // a whole number to type or step, as `number` says
  kCheckBox,
  kCardDataEntry,  // one line of text to type
};

// The window's two columns: the calls take what the encoder's leaves.
enum class MonitorColumn : std::uint8_t { kTrace, kEncoder };

enum class MonitorAction : std::uint8_t {
  kNone,
  kFilter,  // the process list: the table again for the chosen process
  kSaveCalls,
  kCopyCalls,
  kClearCalls,
  kSetFailNext,
  kSetSlow,
  kSetNoAnswer,
  kLayCard,
};

// A number field's range, step, value at start and what follows the
// number.
struct NumberField {
  int lowest = 0;
  int highest = 0;
  int step = 1;
  int start = 0;
  std::string_view suffix{};
};

struct MonitorControl {
  // How front ends and tests find the control; labels go without.
  std::string_view name{};
  MonitorControlKind kind = MonitorControlKind::kLabel;
  MonitorColumn column = MonitorColumn::kTrace;
  // A label's, group box's, check box's or button's caption.
  std::string_view text{};
  MonitorAction on_activate = MonitorAction::kNone;
  // On the line of the control before it, rather than a line of its own.
  bool beside_previous = false;
  // Inside the group box before it.
  bool framed = false;
  // Of the trace column's height that its fixed rows leave: the table, the
  // selected call and the summary as 3 : 2 : 1. 0 for the height its kind
  // needs.
  int height_share = 0;
  NumberField number{};
  // The most characters a text field takes.
  int text_limit = 0;
  // The lines a state text keeps in sight, whatever it says now.
  int lines = 0;
};

// The most a status may be set to fail with, either way.
inline constexpr int kStatusLimit = 9999;
// "Slow" takes up to ten minutes, in steps of half a second.
inline constexpr int kSlowestMs = 600000;
inline constexpr int kSlowStepMs = 500;
// A card's data string is 128 characters; room for mistakes to be said.
inline constexpr int kCardDataLimit = 256;

// In the order of Tab and of creation: a label right before the control it
// names, a group box before what it frames.
inline constexpr std::array kMonitorControls = [] {
  using enum MonitorControlKind;
  using enum MonitorAction;
  constexpr MonitorColumn kEncoder = MonitorColumn::kEncoder;
  return std::array<MonitorControl, 28>{{
      {.kind = kLabel, .text = kProcessFilterText},
      {.name = "ProcessFilter",
       .kind = kProcessList,
       .on_activate = kFilter,
       .beside_previous = true},
      {.kind = kLabel, .text = kCallsText},
      {.name = "Calls", .kind = kCallTable, .height_share = 3},
      {.kind = kLabel, .text = kDetailsText},
      {.name = "CallDetails", .kind = kFixedText, .height_share = 2},
      {.name = "SaveCalls",
       .kind = kButton,
       .text = panel::kSaveText,
       .on_activate = kSaveCalls},
      {.name = "CopyCalls",
       .kind = kButton,
       .text = panel::kCopyText,
       .on_activate = kCopyCalls,
       .beside_previous = true},
      {.name = "ClearCalls",
       .kind = kButton,
       .text = panel::kClearText,
       .on_activate = kClearCalls,
       .beside_previous = true},
      {.kind = kLabel, .text = kSummaryText},
      {.name = "Summary", .kind = kFixedText, .height_share = 1},
      {.name = "HostPlace", .kind = kHostText, .column = kEncoder},
      // The faults set now, by this monitor or by any program, and the
      // call they hold.
      {.name = "FaultsNow", .kind = kStateText, .column = kEncoder, .lines = 2},
      {.name = "HeldCall", .kind = kHeldCall, .column = kEncoder, .lines = 2},
      {.name = "FaultGroup",
       .kind = kGroupBox,
       .column = kEncoder,
       .text = kFaultGroupText},
      {.kind = kLabel,
       .column = kEncoder,
       .text = kFailNextText,
       .framed = true},
      {.name = "FailFunction",
       .kind = kFunctionList,
       .column = kEncoder,
       .framed = true},
      {.kind = kLabel,
       .column = kEncoder,
       .text = kFailStatusText,
       .framed = true},
      {.name = "FailStatus",
       .kind = kNumber,
       .column = kEncoder,
       .framed = true,
       .number = {.lowest = -kStatusLimit,
                  .highest = kStatusLimit,
                  .start = 1}},
      {.name = "SetFailNext",
       .kind = kButton,
       .column = kEncoder,
       .text = kSetFailNextText,
       .on_activate = kSetFailNext,
       .framed = true},
      // The faults that hold calls: slow answers, and none at all until
      // the box is cleared again.
      {.kind = kLabel, .column = kEncoder, .text = kSlowText, .framed = true},
      {.name = "SlowMs",
       .kind = kNumber,
       .column = kEncoder,
       .on_activate = kSetSlow,
       .framed = true,
       .number = {.highest = kSlowestMs,
                  .step = kSlowStepMs,
                  .suffix = kMillisecondsSuffix}},
      {.name = "NoAnswer",
       .kind = kCheckBox,
       .column = kEncoder,
       .text = kNoAnswerText,
       .on_activate = kSetNoAnswer,
       .framed = true},
      {.name = "PutDataGroup",
       .kind = kGroupBox,
       .column = kEncoder,
       .text = kPutDataGroupText},
      {.kind = kLabel,
       .column = kEncoder,
       .text = kPutDataText,
       .framed = true},
      // Return in it lays the card, as the button does.
      {.name = "PutCardData",
       .kind = kCardDataEntry,
       .column = kEncoder,
       .on_activate = kLayCard,
       .framed = true,
       .text_limit = kCardDataLimit},
      {.name = "LayCard",
       .kind = kButton,
       .column = kEncoder,
       .text = kLayCardText,
       .on_activate = kLayCard,
       .framed = true},
      // A control's answer, which may take more.
      {.name = "FaultResult",
       .kind = kStateText,
       .column = kEncoder,
       .lines = 4},
  }};
}();

// The row of the control named `name`, or kNoMonitorRow.
inline constexpr std::size_t kNoMonitorRow = kMonitorControls.size();
constexpr std::size_t MonitorRow(std::string_view name) {
  for (std::size_t i = 0; i < kMonitorControls.size(); ++i) {
    if (kMonitorControls.at(i).name == name) return i;
  }
  return kNoMonitorRow;
}

// The row of the control that the label in row `index` names, or
// kNoMonitorRow when `index` is no label.
constexpr std::size_t NamedBy(std::size_t index) {
  if (index + 1 >= kMonitorControls.size() ||
      kMonitorControls.at(index).kind != MonitorControlKind::kLabel) {
    return kNoMonitorRow;
  }
  return index + 1;
}

// Whether the control in row `index` shares its line with the next.
constexpr bool SharesItsLine(std::size_t index) {
  return index + 1 < kMonitorControls.size() &&
         kMonitorControls.at(index + 1).beside_previous;
}

// Whether row `index` sets something on the encoder: the group boxes and
// what they frame. A saved trace has no encoder, so they go disabled.
constexpr bool SetsTheEncoder(std::size_t index) {
  const MonitorControl& row = kMonitorControls.at(index);
  return row.kind == MonitorControlKind::kGroupBox || row.framed;
}

// The window's start size, as the monitor opens on every system; smaller
// where the screen's work area is.
inline constexpr panel::Size kMonitorStartSize{1100, 640};
// The encoder's column is this many characters of the window's face wide;
// the trace takes what it leaves, and no less.
inline constexpr int kEncoderColumnChars = 44;
// The window's client area is at least this many lines high.
inline constexpr int kMonitorMinimumLines = 24;
// Between the client area's edge and the controls, and between the
// columns.
inline constexpr int kMonitorMargin = 8;
// Between a control and the next below or beside it.
inline constexpr int kMonitorGap = 6;
// A drop-down list's window takes its open list in its height: this many
// entries.
inline constexpr int kOpenListLines = 12;
// A cell's text keeps this much room on either side in the table, and a
// button's caption on each side.
inline constexpr int kCellPadding = 14;
// Buttons are at least this many characters wide.
inline constexpr int kButtonMinimumChars = 12;

// What the front end measures of its own font and controls.
struct MonitorMetrics {
  int line_height = 0;  // one line of the window's text
  int char_width = 0;   // the face's average character
  // How large the text row `index` shows now is: on one line for a width
  // of 0, else broken into lines of at most `width`. At least one line
  // high.
  std::function<panel::Size(std::size_t index, int width)> text_size;
};

// A place for each row of kMonitorControls, by row, in pixels inside the
// window's client area of size `client`. A drop-down list's place takes
// its open list (kOpenListLines) in its height; a number's, its arrows and
// suffix.
using MonitorPlaces = std::array<panel::Rect, kMonitorControls.size()>;
MonitorPlaces LayOutMonitor(panel::Size client, const MonitorMetrics& metrics);

// The smallest client area in which every control stands whole: both
// columns, the trace's widest line, and at least kMonitorMinimumLines
// lines or as many as the encoder's column needs.
panel::Size MonitorMinimumClientSize(const MonitorMetrics& metrics);

// What a front end's monitor does for each action, and with what its feed
// hands over.
class MonitorActions {
 public:
  virtual ~MonitorActions() = default;
  // Shows `calls` after those shown, as if the feed had handed them over.
  virtual void AddCalls(std::vector<MonitoredCall> calls) = 0;
  // The faults as the host says they are now, and the call they hold.
  virtual void ShowState(const desk::EncoderState& state) = 0;
  virtual void ShowCalls() = 0;  // the table again, as the filter says
  virtual void Save() = 0;
  virtual void Copy() = 0;
  virtual void Clear() = 0;
  virtual void SetFailNext() = 0;
  virtual void SetSlow() = 0;
  virtual void SetNoAnswer() = 0;
  virtual void LayCard() = 0;
};

// Calls the member of `actions` that `action` names.
void Perform(MonitorAction action, MonitorActions& actions);

// Hands what waits in `feed` to `actions`: the encoder's state first, then
// the calls.
void TakeCalls(MonitorFeed& feed, MonitorActions& actions);

namespace internal {

constexpr bool TakesFocus(MonitorControlKind kind) {
  using enum MonitorControlKind;
  return kind == kProcessList || kind == kCallTable || kind == kFixedText ||
         kind == kButton || kind == kFunctionList || kind == kNumber ||
         kind == kCheckBox || kind == kCardDataEntry;
}

// A name on every control but the labels; each label right before a
// control that takes the focus, in its column and frame; no name twice.
constexpr bool IsNamedRight(std::size_t i) {
  const MonitorControl& row = kMonitorControls.at(i);
  if (row.kind != MonitorControlKind::kLabel) {
    return !row.name.empty() && MonitorRow(row.name) == i;
  }
  const std::size_t named = NamedBy(i);
  return row.name.empty() && named != kNoMonitorRow &&
         TakesFocus(kMonitorControls.at(named).kind) &&
         kMonitorControls.at(named).column == row.column &&
         kMonitorControls.at(named).framed == row.framed;
}

// Framed rows follow a group box, or another framed row, of their column;
// only buttons and a label's control share a line, in the trace's column.
constexpr bool IsPlacedRight(std::size_t i) {
  using enum MonitorControlKind;
  const MonitorControl& row = kMonitorControls.at(i);
  if (row.framed) {
    if (i == 0) return false;
    const MonitorControl& before = kMonitorControls.at(i - 1);
    if (before.column != row.column ||
        (!before.framed && before.kind != kGroupBox)) {
      return false;
    }
  }
  if (row.height_share > 0 && row.column != MonitorColumn::kTrace) {
    return false;
  }
  if (!row.beside_previous) return true;
  if (i == 0 || row.column != MonitorColumn::kTrace) return false;
  const MonitorControl& before = kMonitorControls.at(i - 1);
  return (row.kind == kButton && before.kind == kButton) ||
         (before.kind == kLabel && NamedBy(i - 1) == i);
}

// The trace column first, the encoder's after it, so Tab goes down the
// calls before it reaches the faults.
constexpr bool ColumnsInOrder() {
  for (std::size_t i = 1; i < kMonitorControls.size(); ++i) {
    if (kMonitorControls.at(i).column < kMonitorControls.at(i - 1).column) {
      return false;
    }
  }
  return true;
}

constexpr bool IsWellFormed() {
  for (std::size_t i = 0; i < kMonitorControls.size(); ++i) {
    if (!IsNamedRight(i) || !IsPlacedRight(i)) return false;
  }
  return ColumnsInOrder() && MonitorRow("Calls") != kNoMonitorRow &&
         MonitorRow("HostPlace") != kNoMonitorRow;
}

static_assert(IsWellFormed());

}  // namespace internal

}  // namespace monitor

#endif  // MONITOR_MONITOR_FORM_H_
