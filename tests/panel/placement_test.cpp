#include "panel/placement.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/panel/rect_checks.h"

namespace panel {
namespace {

// The main window's client area and a window manager's usual frame around
// it: borders of 4 and a title bar of 26.
constexpr Size kMainClient{955, 590};
constexpr FrameMargins kFrame{4, 30, 4, 4};

Rect CentredMainFrame(const Rect& screen) {
  const int width = kMainClient.width + kFrame.left + kFrame.right;
  const int height = kMainClient.height + kFrame.top + kFrame.bottom;
  return {screen.left + (screen.width - width) / 2,
          screen.top + (screen.height - height) / 2, width, height};
}

struct StartCase {
  const char* name;
  Rect screen;  // the available area: the whole screen less a 40-pixel panel
  std::optional<Arrangement> arrangement;  // none: hidden until F12
};

std::ostream& operator<<(std::ostream& out, const StartCase& row) {
  return out << row.name;
}

class PlaceAtStartTest : public testing::TestWithParam<StartCase> {};

TEST_P(PlaceAtStartTest, NeverCoversTheMainWindow) {
  const StartCase& row = GetParam();
  const Rect main = CentredMainFrame(row.screen);
  const std::optional<Placement> placed =
      PlaceAtStart(row.screen, main, kFrame, kMinimumClientSizes);

  ASSERT_EQ(placed.has_value(), row.arrangement.has_value());
  if (!placed) return;
  EXPECT_EQ(placed->arrangement, *row.arrangement);
  EXPECT_FALSE(Overlap(placed->frame, main));
  EXPECT_TRUE(Inside(row.screen, placed->frame));
  const Rect client = ClientRect(placed->frame, kFrame);
  const Size minimum = placed->arrangement == Arrangement::kColumn
                           ? kMinimumClientSizes.column
                           : kMinimumClientSizes.row;
  EXPECT_GE(client.width, minimum.width);
  EXPECT_GE(client.height, minimum.height);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenSizes, PlaceAtStartTest,
    testing::Values(
        // Too little room on every side: only F12 brings the panel.
        StartCase{"w1024_h768", {0, 0, 1024, 728}, std::nullopt},
        // 157 beside, but more than 180 below.
        StartCase{"w1280_h1024", {0, 0, 1280, 984}, Arrangement::kRow},
        StartCase{"w1366_h768", {0, 0, 1366, 728}, std::nullopt},
        StartCase{"w1600_h900", {0, 0, 1600, 860}, Arrangement::kColumn},
        StartCase{"w1920_h1080", {0, 0, 1920, 1040}, Arrangement::kColumn},
        // A second screen right of the first, its panel along the left.
        StartCase{"w1920_h1080_second_screen",
                  {1920, 0, 1920, 1040},
                  Arrangement::kColumn}),
    [](const testing::TestParamInfo<StartCase>& info) {
      return std::string(info.param.name);
    });

TEST(PlaceAtStartTest, TakesTheWholeLargestStrip) {
  const Rect screen{0, 0, 1920, 1040};
  // Off-centre to the left: the strip on the right is the larger one.
  const Rect main{100, 200, 963, 624};
  const std::optional<Placement> placed =
      PlaceAtStart(screen, main, kFrame, kMinimumClientSizes);
  ASSERT_TRUE(placed.has_value());
  const int left = main.Right() + kGapToMainWindow;
  EXPECT_EQ(placed->frame, (Rect{left, 0, 1920 - left, 1040}));
}

TEST(PlaceAtStartTest, PicksTheLargerOfBelowAndBeside) {
  // A tall screen: the strip below is larger than the one beside.
  const Rect screen{0, 0, 1280, 1600};
  const Rect main = CentredMainFrame(screen);
  const std::optional<Placement> placed =
      PlaceAtStart(screen, main, kFrame, kMinimumClientSizes);
  ASSERT_TRUE(placed.has_value());
  EXPECT_EQ(placed->frame.top, main.Bottom() + kGapToMainWindow);
  EXPECT_EQ(placed->frame.width, 1280);
}

TEST(PlaceOnRequestTest, UsesTheStartPlaceWhereThereIsOne) {
  const Rect screen{0, 0, 1920, 1040};
  const Rect main = CentredMainFrame(screen);
  EXPECT_EQ(PlaceOnRequest(screen, main, kFrame, kMinimumClientSizes),
            *PlaceAtStart(screen, main, kFrame, kMinimumClientSizes));
}

TEST(PlaceOnRequestTest, WithoutRoomGrowsOverTheWindowAtTheScreenEdge) {
  const Rect screen{0, 0, 1366, 728};
  const Rect main = CentredMainFrame(screen);
  const Placement placed =
      PlaceOnRequest(screen, main, kFrame, kMinimumClientSizes);
  EXPECT_EQ(placed.arrangement, Arrangement::kColumn);
  const Size minimum{
      kMinimumClientSizes.column.width + kFrame.left + kFrame.right,
      kMinimumClientSizes.column.height + kFrame.top + kFrame.bottom};
  // Against the right edge of the screen, at least its minimum size.
  EXPECT_EQ(placed.frame.Right(), screen.Right());
  EXPECT_EQ(placed.frame.width, minimum.width);
  EXPECT_EQ(placed.frame.height, screen.height);
  EXPECT_TRUE(Inside(screen, placed.frame));
}

TEST(PlaceOnRequestTest, AScreenSmallerThanThePanelHoldsAllItCan) {
  const Rect screen{0, 0, 300, 200};
  const Rect main{0, 0, 300, 200};
  const Placement placed =
      PlaceOnRequest(screen, main, kFrame, kMinimumClientSizes);
  EXPECT_EQ(placed.frame, screen);
}

// The encoder monitor opens at 1100 x 640 and needs at least 620 of
// width; the screens less a 40-pixel task bar.
constexpr Size kMonitorClient{1100, 640};
constexpr int kNarrowestMonitor = 620;

struct BesideCase {
  const char* name;
  Rect screen;
  // The monitor gave up width for the panel; where it did not, the panel
  // found room beside, below or above it.
  bool narrowed;
};

std::ostream& operator<<(std::ostream& out, const BesideCase& row) {
  return out << row.name;
}

class PlaceBesideNarrowableTest : public testing::TestWithParam<BesideCase> {};

TEST_P(PlaceBesideNarrowableTest, ThePanelOpensBesideTheWholeMonitor) {
  const BesideCase& row = GetParam();
  const Rect monitor{row.screen.left + 40, row.screen.top + 30,
                     kMonitorClient.width + kFrame.left + kFrame.right,
                     kMonitorClient.height + kFrame.top + kFrame.bottom};
  const SideBySide placed = PlaceBesideNarrowable(
      row.screen, monitor, kNarrowestMonitor, kFrame, kMinimumClientSizes);

  ASSERT_TRUE(placed.panel.has_value());
  EXPECT_EQ(placed.main_frame != monitor, row.narrowed);
  EXPECT_GE(placed.main_frame.width, kNarrowestMonitor);
  EXPECT_TRUE(Inside(row.screen, placed.main_frame));
  EXPECT_TRUE(Inside(row.screen, placed.panel->frame));
  EXPECT_FALSE(Overlap(placed.panel->frame, placed.main_frame));
  const Rect client = ClientRect(placed.panel->frame, kFrame);
  const Size minimum = placed.panel->arrangement == Arrangement::kColumn
                           ? kMinimumClientSizes.column
                           : kMinimumClientSizes.row;
  EXPECT_GE(client.width, minimum.width);
  EXPECT_GE(client.height, minimum.height);
}

INSTANTIATE_TEST_SUITE_P(
    ScreenSizes, PlaceBesideNarrowableTest,
    testing::Values(BesideCase{"1920x1080", {0, 0, 1920, 1040}, false},
                    BesideCase{"1600x900", {0, 0, 1600, 860}, false},
                    BesideCase{"1366x768", {0, 0, 1366, 728}, true},
                    BesideCase{"1280x1024", {0, 0, 1280, 984}, false},
                    BesideCase{"1024x768", {0, 0, 1024, 728}, true},
                    BesideCase{
                        "SecondScreen1366x768", {1920, 0, 1366, 728}, true}),
    [](const testing::TestParamInfo<BesideCase>& info) {
      return std::string(info.param.name);
    });

TEST(PlaceBesideNarrowableTest, AScreenTooNarrowForBothKeepsTheMonitorWhole) {
  const Rect screen{0, 0, 800, 560};
  const Rect monitor{0, 0, 1108, 674};
  const SideBySide placed = PlaceBesideNarrowable(
      screen, monitor, kNarrowestMonitor, kFrame, kMinimumClientSizes);
  EXPECT_FALSE(placed.panel.has_value());
  EXPECT_EQ(placed.main_frame.width, kNarrowestMonitor);
  EXPECT_EQ(placed.main_frame.height, screen.height);
}

}  // namespace
}  // namespace panel
