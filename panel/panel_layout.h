// Where the encoder panel's parts go, and the place of every control for a
// front end that places each one itself (Win32), from a few measures of its
// font. The Qt panel sets the same parts in Qt's own layouts and takes from
// here only where the buttons and the labels go.
//
// Places are left, top, width and height in pixels inside the panel's
// client area.
#ifndef PANEL_PANEL_LAYOUT_H_
#define PANEL_PANEL_LAYOUT_H_

#include <array>
#include <functional>
#include <string_view>

#include "panel/panel_form.h"
#include "panel/placement.h"

namespace panel {

// In a row the buttons go under the library's text, so the row stays low;
// in a column, under the trace they act on.
constexpr PanelPart ButtonsUnder(Arrangement arrangement) {
  return arrangement == Arrangement::kRow ? PanelPart::kLibrary
                                          : PanelPart::kTrace;
}

// The simulator's labels sit beside their fields in a row, where height is
// short, and above them in a column, where width is.
constexpr bool LabelsBeside(Arrangement arrangement) {
  return arrangement == Arrangement::kRow;
}

// Between the client area's edge and the controls, and between parts side
// by side.
inline constexpr int kPanelMargin = 8;
// Between a control and the next one below or beside it.
inline constexpr int kControlGap = 6;
// Between a label and the field under it; the trace's deeper frame sits a
// pixel further down.
inline constexpr int kLabelAboveFieldGap = 2;
inline constexpr int kLabelAboveTraceGap = 3;
// What a one-line box (border and padding), a button and a check box add
// to the height of a line of text.
inline constexpr int kOneLineBoxExtraHeight = 8;
inline constexpr int kButtonExtraHeight = 10;
inline constexpr int kCheckBoxExtraHeight = 4;
// What a check box's mark and the space after it add to its caption's
// width.
inline constexpr int kCheckBoxMarkWidth = 24;
// The buttons are equally wide: the widest caption and this padding, and
// no narrower than the system's usual button.
inline constexpr int kButtonTextPadding = 24;
inline constexpr int kMinimumButtonWidth = 75;
// A label beside its field is its text and this much wide.
inline constexpr int kLabelTextPadding = 4;
// The library's text: the lines it gets in a column (the library's kind,
// its path and room for the path to wrap), and the fewest it keeps in a
// row, where it takes what the buttons leave.
inline constexpr int kLibraryTextLines = 3;
inline constexpr int kLibraryTextMinimumLinesInRow = 2;
// In a row: the library's column, at least this and the buttons wide, and
// the simulator's fields, this wide.
inline constexpr int kLibraryColumnMinimumWidth = 240;
inline constexpr int kFieldWidthInRow = 220;
// A field that shares its line with a check box, as "slow" does, is this
// wide in both arrangements, or as wide as its longest number and the
// box's border and margins need.
inline constexpr int kSharedFieldWidth = 90;
inline constexpr std::string_view kSharedFieldWidestText = "0000000";
inline constexpr int kFieldTextPadding = 16;
// The closed card list still shows about this much of an entry: in pixels,
// or in characters where the toolkit sizes the list itself (Qt).
inline constexpr int kCardListMinimumWidth = 160;
inline constexpr int kCardListMinimumCharacters = 20;
// A drop-down list's window takes its open list in its height. The open
// list is as wide as its widest entry, its scroll bar and this for its
// frame and the margins of its entries.
inline constexpr int kOpenListHeight = 300;
inline constexpr int kOpenListExtraWidth = 12;
// The trace's fixed face, this many pixels high where the toolkit lets us
// choose it (Win32). It keeps at least this many of its lines in view, 13
// pixels each, inside a frame and padding of 8, and at least this width.
inline constexpr int kTraceFontHeight = 12;
inline constexpr int kTraceMinimumLines = 4;
inline constexpr int kTraceLineHeight = 13;
inline constexpr int kTraceFrameHeight = 8;
inline constexpr int kTraceMinimumWidth = 200;

// Before it is first placed, the panel is built this much larger than its
// minimum.
inline constexpr Size kStartSizeBeyondMinimum{160, 210};

// What the front end measures of its own controls and font.
struct TextMetrics {
  int line_height = 0;  // one line of the panel's text
  // The closed card list, as the system draws it; 0: as high as a one-line
  // box.
  int card_list_height = 0;
  // How wide the plain text `utf8` (no marks) is in the panel's font.
  std::function<int(std::string_view utf8)> text_width;
};

// A place for each row of kPanelControls, by row; empty for the
// simulator's rows when `simulator` is false.
using PanelPlaces = std::array<Rect, kPanelControls.size()>;

PanelPlaces LayOutPanel(Arrangement arrangement, Size client,
                        const TextMetrics& metrics, bool simulator);

// The client size under which `arrangement` squeezes a control: the usual
// minimum (kMinimumClientSizes), or more where the font needs it.
Size LaidOutMinimum(Arrangement arrangement, const TextMetrics& metrics,
                    bool simulator);

}  // namespace panel

#endif  // PANEL_PANEL_LAYOUT_H_
