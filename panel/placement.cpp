/*
 * Picks a frame and an arrangement for the panel from the screen, the main window's frame and the
 * panel's minimum sizes. The free space is cut into four strips, each is tested against the
 * minimum client sizes plus margins, and the largest that passes becomes the frame whole. The two
 * other placement functions try that search first and differ in the fallback: one lets the panel
 * overlap the main window, the other moves and narrows the window and searches again. Nothing is
 * kept between calls.
 */
#include "panel/placement.h"

#include <algorithm>
#include <array>

namespace panel {
namespace {

enum class Side { kRight, kLeft, kBelow, kAbove };

struct Strip {
  Side side;
  Rect area;
};

// The four strips in the order that wins a tie: the panel has always sat
// right of the window, and a strip beside it keeps the full screen height.
std::array<Strip, 4> FreeStrips(const Rect& screen, const Rect& main_frame) {
  // Clamping to the screen leaves a strip with zero width or height, never a negative one, where
  // the window reaches or passes that edge. On a screen from 0 to 1920, a window ending at 1500
  // gives a right strip from 1508, 412 wide.
  const int right = std::clamp(main_frame.Right() + kGapToMainWindow,
                               screen.left, screen.Right());
  const int left = std::clamp(main_frame.left - kGapToMainWindow, screen.left,
                              screen.Right());
  const int below = std::clamp(main_frame.Bottom() + kGapToMainWindow,
                               screen.top, screen.Bottom());
  const int above = std::clamp(main_frame.top - kGapToMainWindow, screen.top,
                               screen.Bottom());
  return {{
      {Side::kRight,
       {right, screen.top, screen.Right() - right, screen.height}},
      {Side::kLeft,
       {screen.left, screen.top, left - screen.left, screen.height}},
      {Side::kBelow,
       {screen.left, below, screen.width, screen.Bottom() - below}},
      {Side::kAbove,
       {screen.left, screen.top, screen.width, above - screen.top}},
  }};
}

Size FrameSize(Size client, const FrameMargins& margins) {
  return {client.width + margins.left + margins.right,
          client.height + margins.top + margins.bottom};
}

bool Holds(const Rect& area, Size size) {
  return area.width >= size.width && area.height >= size.height;
}

long long Area(const Rect& rect) {
  // Widened before multiplying, so the product is not computed in int.
  return static_cast<long long>(rect.width) * rect.height;
}

// The arrangement the panel takes in `area`, if any fits.
std::optional<Arrangement> ArrangementIn(const Rect& area,
                                         const FrameMargins& margins,
                                         const MinimumSizes& minimum) {
  const bool column = Holds(area, FrameSize(minimum.column, margins));
  const bool row = Holds(area, FrameSize(minimum.row, margins));
  if (column && row) {
    // Both fit, so the shape decides; a square area gets the column.
    return area.width > area.height ? Arrangement::kRow : Arrangement::kColumn;
  }
  if (column) return Arrangement::kColumn;
  if (row) return Arrangement::kRow;
  return std::nullopt;
}

// `strip` grown to `size` away from the screen edge it lies on (so over the
// main window), then kept on the screen.
Rect GrowFromScreenEdge(const Strip& strip, Size size, const Rect& screen) {
  const int width =
      std::min(std::max(strip.area.width, size.width), screen.width);
  const int height =
      std::min(std::max(strip.area.height, size.height), screen.height);
  Rect grown{strip.area.left, strip.area.top, width, height};
  // Left and top strips already start at their screen edge; these two must move back to keep their
  // far edge. A strip from 900 to 1000 grown to 316 wide starts at 684.
  if (strip.side == Side::kRight) grown.left = strip.area.Right() - width;
  if (strip.side == Side::kBelow) grown.top = strip.area.Bottom() - height;
  grown.left = std::clamp(grown.left, screen.left, screen.Right() - width);
  grown.top = std::clamp(grown.top, screen.top, screen.Bottom() - height);
  return grown;
}

}  // namespace

std::optional<Placement> PlaceAtStart(const Rect& screen,
                                      const Rect& main_frame,
                                      const FrameMargins& margins,
                                      const MinimumSizes& minimum) {
  std::optional<Placement> best;
  for (const Strip& strip : FreeStrips(screen, main_frame)) {
    const std::optional<Arrangement> arrangement =
        ArrangementIn(strip.area, margins, minimum);
    if (!arrangement) continue;
    // Compares only strips that fit, and strictly, so an equal later strip does not replace an
    // earlier one.
    if (!best || Area(strip.area) > Area(best->frame)) {
      best = Placement{strip.area, *arrangement};
    }
  }
  return best;
}

Placement PlaceOnRequest(const Rect& screen, const Rect& main_frame,
                         const FrameMargins& margins,
                         const MinimumSizes& minimum) {
  if (std::optional<Placement> free =
          PlaceAtStart(screen, main_frame, margins, minimum)) {
    return *free;
  }
  const std::array<Strip, 4> strips = FreeStrips(screen, main_frame);
  // Points into the local array, which must outlive its use below. If all strips are empty, the
  // right one stays chosen.
  const Strip* largest = strips.data();
  for (const Strip& strip : strips) {
    if (Area(strip.area) > Area(largest->area)) largest = &strip;
  }
  const bool beside =
      largest->side == Side::kRight || largest->side == Side::kLeft;
  const Arrangement arrangement =
      beside ? Arrangement::kColumn : Arrangement::kRow;
  const Size size = FrameSize(beside ? minimum.column : minimum.row, margins);
  return {GrowFromScreenEdge(*largest, size, screen), arrangement};
}

SideBySide PlaceBesideNarrowable(const Rect& screen, const Rect& main_frame,
                                 int narrowest_main_width,
                                 const FrameMargins& margins,
                                 const MinimumSizes& minimum) {
  if (std::optional<Placement> free =
          PlaceAtStart(screen, main_frame, margins, minimum)) {
    return {main_frame, free};
  }
  // Includes the gap because FreeStrips takes it off again. With a 300 wide column, side margins
  // of 8 and a 1280 screen, this is 324: the window gets at most 956, and the strip from 964 is
  // exactly 316 wide.
  const int panel_width =
      FrameSize(minimum.column, margins).width + kGapToMainWindow;
  // The narrowest width wins over the panel's need, so the second search can still end without a
  // place.
  const int width =
      std::max(narrowest_main_width,
               std::min(main_frame.width, screen.width - panel_width));
  const int height = std::min(main_frame.height, screen.height);
  const Rect narrowed{
      screen.left,
      std::clamp(main_frame.top, screen.top, screen.Bottom() - height), width,
      height};
  return {narrowed, PlaceAtStart(screen, narrowed, margins, minimum)};
}

Rect ClientRect(const Rect& frame, const FrameMargins& margins) {
  // Undoes FrameSize and shifts the origin inward; a frame smaller than its margins gives negative
  // sizes.
  return {frame.left + margins.left, frame.top + margins.top,
          frame.width - margins.left - margins.right,
          frame.height - margins.top - margins.bottom};
}

}  // namespace panel
