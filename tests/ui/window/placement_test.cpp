#include <gtest/gtest.h>

#include <vector>

#include "ui/window/platform_window.h"

namespace tandrel {
namespace {

constexpr FrameBorders Standard{6, 22, 6, 6};
constexpr Rect Work{0, 0, 1280, 780};

Rect Place(const Rect& content, uint32_t style, std::vector<Point> occupied = {}) {
  PlacementInput input;
  input.content = content;
  input.style = style;
  input.borders = Standard;
  input.workArea = Work;
  input.occupied = occupied.data();
  input.occupiedCount = occupied.size();
  return PlaceWindow(input);
}

TEST(Placement, PlacesTheWholeWindowByTheStylesPlacementField) {
  // A 300 x 200 content area is a 312 x 228 window; the inset work area is 1260 x 760.
  const Rect content{100, 100, 400, 300};
  struct Case {
    uint32_t style;
    Rect expected;
  } cases[] = {
      {PlaceUnchanged, {94, 78, 406, 306}},
      {PlaceCentred, {484, 276, 796, 504}},
      {PlaceCentredHorizontally, {484, 78, 796, 306}},
      {PlaceCentredVertically, {94, 276, 406, 504}},
      {PlaceUpperThird, {484, 187, 796, 415}},  // a third of the 532 free rows above
      {PlaceTopLeft, {10, 10, 322, 238}},
      {PlaceTopRight, {958, 10, 1270, 238}},
      {PlaceBottomLeft, {10, 542, 322, 770}},
      {PlaceBottomRight, {958, 542, 1270, 770}},
  };
  for (const Case& c : cases) EXPECT_EQ(Place(content, c.style), c.expected) << std::hex << c.style;
}

TEST(Placement, KeepsWindowsReachableAndWithinTheirSizeLimits) {
  // Far off to the left: moved back until 10 pixels show.
  EXPECT_EQ(Place({-1000, 100, -700, 300}, 0), (Rect{-302, 78, 10, 306}));
  // Below the bottom: its top comes up to 10 pixels above the work area's end.
  EXPECT_EQ(Place({100, 2000, 400, 2200}, 0), (Rect{94, 770, 406, 998}));
  // Tiny: at least the borders plus 32 x 16.
  EXPECT_EQ(Place({100, 100, 101, 101}, 0), (Rect{94, 78, 138, 122}));
  // Huge: at most 4096 in each direction.
  EXPECT_EQ(RectWidth(Place({0, 0, 9000, 100}, 0)), 4096);
  // Kept inside, and shrunk to fit when resizable.
  EXPECT_EQ(Place({1100, 100, 1400, 300}, PlaceInside), (Rect{958, 78, 1270, 306}));
  EXPECT_EQ(Place({0, 0, 2000, 300}, PlaceInside | WindowResizable), (Rect{10, 10, 1270, 338}));
}

TEST(Placement, StaggeredWindowsStepOffTakenCorners) {
  const Rect content{100, 100, 400, 300};  // window corner (94, 78)
  EXPECT_EQ(Place(content, WindowStaggered), (Rect{94, 78, 406, 306}));
  EXPECT_EQ(Place(content, WindowStaggered, {{94, 78}}), (Rect{100, 100, 412, 328}));
  EXPECT_EQ(Place(content, WindowStaggered, {{94, 78}, {100, 100}, {5, 5}}), (Rect{106, 122, 418, 350}));
  // Near the bottom there is no room for 200 more rows: it stays on the taken corner.
  EXPECT_EQ(Place({100, 600, 400, 800}, WindowStaggered, {{94, 578}}).top, 578);
}

}  // namespace
}  // namespace tandrel
