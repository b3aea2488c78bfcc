/*
 * Lays out the panel for combinations of arrangement, simulator and font size, and checks the
 * rectangles without opening a window. LaidOutMinimum gives the smallest client area, and
 * LayOutPanel turns a client area into one rectangle per row of kPanelControls. The checks use the
 * same index for a control and its place, so the two must keep one order. An empty rectangle marks
 * a control that is left out, as the simulator's are when there is none.
 */
#include "panel/panel_layout.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "tests/panel/rect_checks.h"

namespace panel {
namespace {

struct LayoutCase {
  const char* name;
  Arrangement arrangement;
  bool simulator;
  int line_height;
  int pixels_per_byte;  // a Chinese character is three bytes of UTF-8
};

std::ostream& operator<<(std::ostream& out, const LayoutCase& row) {
  return out << row.name;
}

TextMetrics MetricsOf(const LayoutCase& row) {
  TextMetrics metrics;
  metrics.line_height = row.line_height;
  // A fixed width per byte makes the results independent of installed fonts: at 5 pixels, "Save"
  // is 20 wide and one Chinese character 15. The factor is captured by value, so the function
  // stays valid after the row is gone.
  metrics.text_width = [per_byte = row.pixels_per_byte](std::string_view text) {
    return static_cast<int>(text.size()) * per_byte;
  };
  return metrics;
}

std::string NameOf(std::size_t row) {
  // A control without a name is taken as the label of the next row. The table must therefore not
  // end with an unnamed one, or at() throws.
  const PanelControl& control = kPanelControls.at(row);
  return control.name.empty() ? "label of " + NameOf(row + 1)
                              : std::string(control.name);
}

// What a control covers on the panel: a drop-down list's place holds its
// open list as well, which lies over the others only while it is open.
Rect Covered(std::size_t row, Rect place) {
  if (kPanelControls.at(row).kind == PanelControlKind::kCardList) {
    place.height -= kOpenListHeight;
  }
  return place;
}

class PanelLayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PanelLayoutTest, AtItsSmallestNoControlIsHiddenOrCovered) {
  const LayoutCase& c = GetParam();
  const TextMetrics metrics = MetricsOf(c);
  const Size client = LaidOutMinimum(c.arrangement, metrics, c.simulator);
  const Size usual = c.arrangement == Arrangement::kRow
                         ? kMinimumClientSizes.row
                         : kMinimumClientSizes.column;
  // The minimum may exceed the usual size, as a larger font needs more room, but must not fall
  // below it.
  EXPECT_GE(client.width, usual.width);
  EXPECT_GE(client.height, usual.height);

  const PanelPlaces places =
      LayOutPanel(c.arrangement, client, metrics, c.simulator);
  const Rect whole{0, 0, client.width, client.height};
  const std::size_t group_row = RowOf(PanelControlKind::kGroupBox);
  const Rect group = places.at(group_row);
  for (std::size_t row = 0; row < places.size(); ++row) {
    SCOPED_TRACE(NameOf(row));
    const bool in_simulator =
        kPanelControls.at(row).part == PanelPart::kSimulator;
    // A left-out control must have exactly the empty rectangle; the size checks below would fail
    // for it.
    if (in_simulator && !c.simulator) {
      EXPECT_EQ(places.at(row), Rect{});
      continue;
    }
    const Rect place = Covered(row, places.at(row));
    EXPECT_GT(place.width, 0);
    EXPECT_GT(place.height, 0);
    EXPECT_TRUE(Inside(whole, place));
    if (in_simulator && row != group_row) {
      EXPECT_TRUE(Inside(group, place));
    }
    // Going only up to row compares each pair once. The exception for the group box relies on its
    // row coming before those of the controls it frames; placed later, it would be the outer row
    // itself and be reported as covering them.
    for (std::size_t other = 0; other < row; ++other) {
      // The group box frames the simulator's controls.
      if (in_simulator && other == group_row) continue;
      EXPECT_FALSE(Overlap(place, Covered(other, places.at(other))))
          << "over " << NameOf(other);
    }
  }
  const Rect trace = places.at(RowOf(PanelControlKind::kTrace));
  EXPECT_GE(trace.width, kTraceMinimumWidth);
  EXPECT_GE(trace.height, kTraceMinimumLines * kTraceLineHeight);
}

TEST_P(PanelLayoutTest, ATallerWiderPanelGivesItsRoomToTheTrace) {
  const LayoutCase& c = GetParam();
  const TextMetrics metrics = MetricsOf(c);
  const Size smallest = LaidOutMinimum(c.arrangement, metrics, c.simulator);
  // The two amounts differ, so growth in the wrong direction shows up.
  const Size larger{smallest.width + 150, smallest.height + 90};
  const PanelPlaces before =
      LayOutPanel(c.arrangement, smallest, metrics, c.simulator);
  const PanelPlaces after =
      LayOutPanel(c.arrangement, larger, metrics, c.simulator);
  for (std::size_t row = 0; row < before.size(); ++row) {
    SCOPED_TRACE(NameOf(row));
    const PanelControl& control = kPanelControls.at(row);
    // The control that takes the rest must gain the full 150 and 90, leaving none of the new room
    // unused.
    if (TakesTheRest(control.kind)) {
      EXPECT_EQ(after.at(row).width, before.at(row).width + 150);
      EXPECT_EQ(after.at(row).height, before.at(row).height + 90);
    } else if (control.kind == PanelControlKind::kButton) {
      // They stay at the bottom of the panel.
      EXPECT_EQ(after.at(row).top, before.at(row).top + 90);
      // The buttons move down but do not grow.
      EXPECT_EQ(after.at(row).height, before.at(row).height);
    } else if (control.part != ButtonsUnder(c.arrangement)) {
      // What shares a column with the buttons fills the room above them.
      EXPECT_EQ(after.at(row).height, before.at(row).height);
    }
  }
}

TEST_P(PanelLayoutTest, LabelsStandBesideTheirFieldsInARowAndAboveInAColumn) {
  const LayoutCase& c = GetParam();
  const TextMetrics metrics = MetricsOf(c);
  const PanelPlaces places = LayOutPanel(
      c.arrangement, LaidOutMinimum(c.arrangement, metrics, c.simulator),
      metrics, c.simulator);
  for (std::size_t row = 0; row < places.size(); ++row) {
    const std::size_t label = LabelOf(row);
    // kNoRow has to be ruled out before label is used as an index below.
    if (label == kNoRow || places.at(row) == Rect{}) continue;
    SCOPED_TRACE(NameOf(row));
    const Rect field = Covered(row, places.at(row));
    const Rect named = places.at(label);
    // The trace's label stands above it in both.
    if (kPanelControls.at(row).part == PanelPart::kSimulator &&
        LabelsBeside(c.arrangement)) {
      // Beside means that the label ends before the field starts and that their vertical ranges
      // meet: a label from 10 to 23 and a field from 8 to 28 pass.
      EXPECT_LE(named.Right(), field.left);
      EXPECT_LT(named.top, field.Bottom());
      EXPECT_GT(named.Bottom(), field.top);
    } else {
      // Above means no vertical overlap and the same left edge.
      EXPECT_LE(named.Bottom(), field.top);
      EXPECT_EQ(named.left, field.left);
    }
  }
}

// A control on the line of the one before it stands right of it, level
// with it, and wide enough for its caption.
TEST_P(PanelLayoutTest, ControlsThatShareALineStandSideBySide) {
  const LayoutCase& c = GetParam();
  const TextMetrics metrics = MetricsOf(c);
  const PanelPlaces places = LayOutPanel(
      c.arrangement, LaidOutMinimum(c.arrangement, metrics, c.simulator),
      metrics, c.simulator);
  int shared = 0;
  // Starts at 1 because the row before is looked up.
  for (std::size_t row = 1; row < places.size(); ++row) {
    const PanelControl& control = kPanelControls.at(row);
    if (!control.beside_previous || places.at(row) == Rect{}) continue;
    SCOPED_TRACE(NameOf(row));
    ++shared;
    const Rect place = places.at(row);
    // The closed height is needed here: with the open list counted in, the middle of a drop-down
    // list would lie too low.
    const Rect before = Covered(row - 1, places.at(row - 1));
    EXPECT_GE(place.left, before.Right() + kControlGap);
    // Halving whole numbers drops half a pixel from an odd height, 21 giving 10, so the middles
    // may differ by one.
    EXPECT_NEAR(place.top + place.height / 2, before.top + before.height / 2,
                1);
    // The mnemonic mark is not drawn as a character, so it is taken out before the caption is
    // measured.
    EXPECT_GE(place.width, metrics.text_width(WithoutMnemonic(control.text)) +
                               kCheckBoxMarkWidth);
  }
  // Guards against a loop that skipped everything: with the simulator some control must share a
  // line, without it none may.
  EXPECT_EQ(shared > 0, c.simulator);
}

INSTANTIATE_TEST_SUITE_P(
    ArrangementsAndFonts, PanelLayoutTest,
    testing::Values(
        LayoutCase{"column_simulator", Arrangement::kColumn, true, 13, 5},
        LayoutCase{"column_maker", Arrangement::kColumn, false, 13, 5},
        LayoutCase{"row_simulator", Arrangement::kRow, true, 13, 5},
        LayoutCase{"row_maker", Arrangement::kRow, false, 13, 5},
        // A large font asks for more than the usual minimum.
        LayoutCase{"column_large_font", Arrangement::kColumn, true, 24, 11},
        LayoutCase{"row_large_font", Arrangement::kRow, true, 24, 11}),
    [](const testing::TestParamInfo<LayoutCase>& info) {
      return std::string(info.param.name);
    });

}  // namespace
}  // namespace panel
