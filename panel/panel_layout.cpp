#include "panel/panel_layout.h"

#include <algorithm>
#include <cstddef>

namespace panel {
namespace {

using enum PanelControlKind;

// The sizes the places are made of, from the front end's measures.
struct Sizes {
  int line = 0;
  int one_line_box = 0;
  int card_list = 0;  // closed
  int check_box = 0;
  int button = 0;
  int button_width = 0;  // each button
  int buttons = 0;       // all of them side by side
  int field_label = 0;   // the widest label beside a simulator's field
  // What a simulator's control needs on a line it shares, by row: a check
  // box its caption and its mark.
  std::array<int, kPanelControls.size()> own_width{};
  // The widest line of controls side by side, labels apart.
  int shared_line = 0;
};

// On a line it shares, a control's own width: a check box's caption and
// mark, a field what its numbers need.
int OwnWidth(const PanelControl& row, const TextMetrics& metrics) {
  if (row.kind == kCheckBox) {
    return metrics.text_width(WithoutMnemonic(row.text)) + kCheckBoxMarkWidth;
  }
  return std::max(
      kSharedFieldWidth,
      metrics.text_width(kSharedFieldWidestText) + kFieldTextPadding);
}

Sizes SizesFor(const TextMetrics& metrics, bool simulator) {
  Sizes sizes;
  sizes.line = metrics.line_height;
  sizes.one_line_box = sizes.line + kOneLineBoxExtraHeight;
  sizes.card_list = metrics.card_list_height > 0 ? metrics.card_list_height
                                                 : sizes.one_line_box;
  sizes.check_box = sizes.line + kCheckBoxExtraHeight;
  sizes.button = sizes.line + kButtonExtraHeight;
  int button_count = 0;
  int line = 0;
  for (std::size_t index = 0; index < kPanelControls.size(); ++index) {
    const PanelControl& row = kPanelControls.at(index);
    if ((row.beside_previous || SharesItsLine(index)) &&
        row.part == PanelPart::kSimulator && simulator) {
      const int width = OwnWidth(row, metrics);
      sizes.own_width.at(index) = width;
      line = row.beside_previous ? line + kControlGap + width : width;
      sizes.shared_line = std::max(sizes.shared_line, line);
    }
    if (row.kind == kButton) {
      ++button_count;
      sizes.button_width = std::max(
          {sizes.button_width, kMinimumButtonWidth,
           metrics.text_width(WithoutMnemonic(row.text)) + kButtonTextPadding});
    } else if (row.kind == kLabel && row.part == PanelPart::kSimulator &&
               simulator) {
      sizes.field_label = std::max(
          sizes.field_label,
          metrics.text_width(WithoutMnemonic(row.text)) + kLabelTextPadding);
    }
  }
  sizes.buttons =
      button_count * sizes.button_width + (button_count - 1) * kControlGap;
  return sizes;
}

int HeightOf(PanelControlKind kind, const Sizes& sizes) {
  switch (kind) {
    case kCardList:
      return sizes.card_list;
    case kCheckBox:
      return sizes.check_box;
    case kButton:
      return sizes.button;
    default:
      return sizes.one_line_box;
  }
}

void Put(PanelPlaces& places, std::size_t row, int left, int top, int width,
         int height) {
  places.at(row) = {left, top, std::max(width, 0), std::max(height, 0)};
}

// In a row the simulator's fields are a fixed width beside their labels,
// or as wide as the controls that share a line need.
int GroupWidthInRow(const Sizes& sizes) {
  return sizes.field_label + kControlGap +
         std::max(kFieldWidthInRow, sizes.shared_line) + 2 * kPanelMargin;
}

// A control's width: its own where the next control shares its line, else
// `full`, what the line leaves it.
int LineWidth(std::size_t row, const Sizes& sizes, int full) {
  return SharesItsLine(row) ? sizes.own_width.at(row) : full;
}

// The control of `row` right of the one before it and level with it; the
// last of its line reaches `right`.
void PlaceBeside(PanelPlaces& places, const Sizes& sizes, std::size_t row,
                 int right) {
  const Rect& before = places.at(row - 1);
  const int height = HeightOf(kPanelControls.at(row).kind, sizes);
  const int line_height = HeightOf(kPanelControls.at(row - 1).kind, sizes);
  const int left = before.Right() + kControlGap;
  Put(places, row, left, before.top + (line_height - height) / 2,
      LineWidth(row, sizes, right - left), height);
}

// The buttons side by side, the last ending at `right`.
void PlaceButtons(PanelPlaces& places, const Sizes& sizes, int right, int top) {
  int left = right - sizes.buttons;
  for (std::size_t row = 0; row < kPanelControls.size(); ++row) {
    if (kPanelControls.at(row).kind != kButton) continue;
    Put(places, row, left, top, sizes.button_width, sizes.button);
    left += sizes.button_width + kControlGap;
  }
}

// The simulator's group box at `left`, `top`, `width` wide, and its fields
// one below the other under its caption, each with its label beside or
// above it. Returns the group box's height.
int PlaceSimulator(PanelPlaces& places, const Sizes& sizes, int left, int top,
                   int width, bool labels_beside) {
  const int inner_left = left + kPanelMargin;
  const int inner = width - 2 * kPanelMargin;
  const int field_left = inner_left + sizes.field_label + kControlGap;
  const int field = inner - sizes.field_label - kControlGap;
  int y = top + sizes.line;  // under the caption
  bool first = true;
  std::size_t group = kNoRow;
  for (std::size_t row = 0; row < kPanelControls.size(); ++row) {
    const PanelControlKind kind = kPanelControls.at(row).kind;
    if (kPanelControls.at(row).part != PanelPart::kSimulator) continue;
    if (kind == kGroupBox) group = row;
    if (kind == kGroupBox || kind == kLabel) continue;
    if (kPanelControls.at(row).beside_previous) {
      PlaceBeside(places, sizes, row, inner_left + inner);
      continue;
    }
    const int height = HeightOf(kind, sizes);
    if (!first) y += kControlGap;
    first = false;
    const int window = kind == kCardList ? height + kOpenListHeight : height;
    const std::size_t label = LabelOf(row);
    if (label == kNoRow) {
      Put(places, row, inner_left, y, LineWidth(row, sizes, inner), window);
    } else if (labels_beside) {
      Put(places, label, inner_left, y + (height - sizes.line) / 2,
          sizes.field_label, sizes.line);
      Put(places, row, field_left, y, LineWidth(row, sizes, field), window);
    } else {
      Put(places, label, inner_left, y, inner, sizes.line);
      y += sizes.line + kLabelAboveFieldGap;
      Put(places, row, inner_left, y, LineWidth(row, sizes, inner), window);
    }
    y += height;
  }
  const int height = y + kPanelMargin - top;
  Put(places, group, left, top, width, height);
  return height;
}

int SimulatorHeight(const Sizes& sizes, bool labels_beside) {
  PanelPlaces scratch{};
  return PlaceSimulator(scratch, sizes, 0, 0, 0, labels_beside);
}

int TraceMinimumHeight(const Sizes& sizes) {
  return sizes.line + kLabelAboveTraceGap +
         kTraceMinimumLines * kTraceLineHeight + kTraceFrameHeight;
}

}  // namespace

PanelPlaces LayOutPanel(Arrangement arrangement, Size client,
                        const TextMetrics& metrics, bool simulator) {
  const Sizes sizes = SizesFor(metrics, simulator);
  const std::size_t library = RowOf(kLibraryText);
  const std::size_t trace_label = LabelOf(RowOf(kTrace));
  const std::size_t trace = RowOf(kTrace);
  PanelPlaces places{};
  const int bottom = client.height - kPanelMargin;
  const int buttons_top = bottom - sizes.button;
  if (arrangement == Arrangement::kRow) {
    // Three columns: the library with the buttons under it, the simulator,
    // the trace.
    const int library_width =
        std::max(kLibraryColumnMinimumWidth, sizes.buttons);
    Put(places, library, kPanelMargin, kPanelMargin, library_width,
        buttons_top - kControlGap - kPanelMargin);
    PlaceButtons(places, sizes, kPanelMargin + library_width, buttons_top);
    int x = kPanelMargin + library_width + kPanelMargin;
    if (simulator) {
      const int group_width = GroupWidthInRow(sizes);
      PlaceSimulator(places, sizes, x, kPanelMargin, group_width,
                     LabelsBeside(arrangement));
      x += group_width + kPanelMargin;
    }
    const int trace_top = kPanelMargin + sizes.line + kLabelAboveTraceGap;
    Put(places, trace_label, x, kPanelMargin, client.width - kPanelMargin - x,
        sizes.line);
    Put(places, trace, x, trace_top, client.width - kPanelMargin - x,
        bottom - trace_top);
    return places;
  }
  // One below the other, the buttons at the bottom on the right.
  const int inner = client.width - 2 * kPanelMargin;
  int y = kPanelMargin;
  Put(places, library, kPanelMargin, y, inner, kLibraryTextLines * sizes.line);
  y += kLibraryTextLines * sizes.line + kControlGap;
  if (simulator) {
    y += PlaceSimulator(places, sizes, kPanelMargin, y, inner,
                        LabelsBeside(arrangement)) +
         kControlGap;
  }
  Put(places, trace_label, kPanelMargin, y, inner, sizes.line);
  y += sizes.line + kLabelAboveTraceGap;
  PlaceButtons(places, sizes, client.width - kPanelMargin, buttons_top);
  Put(places, trace, kPanelMargin, y, inner, buttons_top - kControlGap - y);
  return places;
}

Size LaidOutMinimum(Arrangement arrangement, const TextMetrics& metrics,
                    bool simulator) {
  const Sizes sizes = SizesFor(metrics, simulator);
  const bool row = arrangement == Arrangement::kRow;
  Size needed;
  if (row) {
    const int library_column =
        std::max(kLibraryColumnMinimumWidth, sizes.buttons);
    int width = library_column + kPanelMargin + kTraceMinimumWidth;
    int height = std::max(
        kLibraryTextMinimumLinesInRow * sizes.line + kControlGap + sizes.button,
        TraceMinimumHeight(sizes));
    if (simulator) {
      width += GroupWidthInRow(sizes) + kPanelMargin;
      height =
          std::max(height, SimulatorHeight(sizes, LabelsBeside(arrangement)));
    }
    needed = {width, height};
  } else {
    int width = std::max(sizes.buttons, kTraceMinimumWidth);
    int height = kLibraryTextLines * sizes.line + kControlGap +
                 TraceMinimumHeight(sizes) + kControlGap + sizes.button;
    if (simulator) {
      width = std::max({width, kCardListMinimumWidth + 2 * kPanelMargin,
                        sizes.shared_line + 2 * kPanelMargin});
      height += SimulatorHeight(sizes, LabelsBeside(arrangement)) + kControlGap;
    }
    needed = {width, height};
  }
  const Size usual = row ? kMinimumClientSizes.row : kMinimumClientSizes.column;
  return {std::max(usual.width, kPanelMargin + needed.width + kPanelMargin),
          std::max(usual.height, kPanelMargin + needed.height + kPanelMargin)};
}

}  // namespace panel
