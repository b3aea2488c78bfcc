// Where the encoder panel goes when the program starts: into the largest
// free part of the screen beside, below or above the main window, never
// over it. Screen coordinates, frames included.
#ifndef PANEL_PLACEMENT_H_
#define PANEL_PLACEMENT_H_

#include <optional>

namespace panel {

struct Size {
  int width = 0;
  int height = 0;

  friend bool operator==(const Size&, const Size&) = default;
};

// `left` and `top` are the first pixel inside; `Right()` and `Bottom()` the
// first pixel past the rectangle.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  int Right() const { return left + width; }
  int Bottom() const { return top + height; }

  friend bool operator==(const Rect&, const Rect&) = default;
};

// Distance from a window's outer frame to its client area on each side.
struct FrameMargins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

// How the panel lays out its controls: kColumn stacks them (for a strip
// beside the window), kRow puts the trace beside the others (for a strip
// below or above it).
enum class Arrangement { kColumn, kRow };

// Client sizes under which the panel's controls stop being usable, one per
// arrangement.
struct MinimumSizes {
  Size column;
  Size row;
};
// Column, 300 x 380: the card list, its label wrapped above it, still shows
// about 30 characters of a card's entry, the three buttons fit in a row at
// their natural width, and under the simulator controls the trace keeps
// about ten lines. Row, 820 x 136: three columns side by side (the library
// and the buttons, the simulator controls with their labels beside them,
// a trace of some 30 characters by four lines), as high as the simulator
// group's three rows; that fits below the main window on a 1280 x 1024
// screen with a task bar. A toolkit whose controls need more says so
// through the sizes it passes in.
inline constexpr MinimumSizes kMinimumClientSizes{{300, 380}, {820, 136}};
// Between the panel's frame and the main window's.
inline constexpr int kGapToMainWindow = 8;

struct Placement {
  Rect frame;
  Arrangement arrangement = Arrangement::kColumn;

  friend bool operator==(const Placement&, const Placement&) = default;
};

// The panel's frame at start: the largest of the four strips of `screen`
// right of, left of, below and above `main_frame` (less the gap) in which
// the panel fits in some arrangement at its `minimum` client size plus
// `margins`; no value when none does, and then the panel waits for F12.
std::optional<Placement> PlaceAtStart(const Rect& screen,
                                      const Rect& main_frame,
                                      const FrameMargins& margins,
                                      const MinimumSizes& minimum);

// The panel's frame when the operator asks for it: where it would go at
// start, or, where no strip is large enough, the largest strip grown over
// the main window to the panel's minimum size, kept on the screen.
Placement PlaceOnRequest(const Rect& screen, const Rect& main_frame,
                         const FrameMargins& margins,
                         const MinimumSizes& minimum);

// A window that can give up width (the encoder monitor) and the panel
// beside it, at start.
struct SideBySide {
  Rect main_frame;
  std::optional<Placement> panel;  // none: the panel waits for F12
};

// Where `main_frame` and the panel go at start: as PlaceAtStart where the
// panel fits there; otherwise the window moves to the screen's left edge
// and gives up width, down to `narrowest_main_width` (frame included), so
// that the panel fits right of it in a column; the window's height is kept
// on the screen.
SideBySide PlaceBesideNarrowable(const Rect& screen, const Rect& main_frame,
                                 int narrowest_main_width,
                                 const FrameMargins& margins,
                                 const MinimumSizes& minimum);

// The client rectangle inside `frame`.
Rect ClientRect(const Rect& frame, const FrameMargins& margins);

}  // namespace panel

#endif  // PANEL_PLACEMENT_H_
