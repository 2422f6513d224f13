/*
 * Checks the drawing of buttons, boxes, sliders, progress bars and the status light by reading
 * back returned rectangles and canvas pixels. The drawing functions pick a part image from the
 * installed appearance if it has a fitting one, and otherwise draw a plain look from colour
 * entries. Most tests here rely on no appearance being installed, so the two that install one
 * remove it before they end.
 */
#include "ui/look/control_look.h"

#include <gtest/gtest.h>

#include "ui/look/appearance.h"
#include "tests/ui/look/appearance_builder.h"

namespace tandrel {
namespace {

using look_test::AppearanceBytes;
using look_test::Bytes;
using look_test::FileSpec;
using look_test::PartBytes;
using look_test::PartSpec;
using look_test::PartsSection;

TEST(ControlLook, PlainGeometryLeavesTheLabelItsRectangle) {
  OwnedCanvas canvas = CanvasCreate(200, 60);
  Rect r{10, 10, 110, 40};
  EXPECT_EQ(DrawButton(*canvas, r, 0), (Rect{13, 13, 107, 37}));
  // The ring takes 3 pixels on each side and the button's own edge 3 more, so the left edge goes
  // from 10 to 16.
  EXPECT_EQ(DrawButton(*canvas, r, LookDefault), (Rect{16, 16, 104, 34})) << "the default ring first";
  EXPECT_EQ(DrawCheckBox(*canvas, r, LookChecked), (Rect{30, 10, 110, 40}));
  EXPECT_EQ(DrawTextFieldFrame(*canvas, r, LookFocused), (Rect{12, 12, 108, 38}));
  // A menu row keeps 16 pixels free on the left and 10 on the right.
  EXPECT_EQ(DrawMenuRow(*canvas, r, LookSelected), (Rect{26, 10, 100, 40}));
  EXPECT_EQ(ProgressInteriorWidth(100), 82);
  // 18 pixels go to the bar's edges, so 100 leaves 82; a width of 10 would leave less than nothing
  // and gives 0.
  EXPECT_EQ(ProgressInteriorWidth(10), 0);
  EXPECT_EQ(RectWidth(DrawProgressBar(*canvas, Rect{0, 0, 100, 20}, 0, 41, 50)), 82);
}

TEST(ControlLook, ButtonStatesUseTheirColourGroups) {
  OwnedCanvas canvas = CanvasCreate(40, 30);
  struct Case {
    uint32_t state;
    uint32_t group;
  } cases[] = {{0, 29}, {LookPressed, 36}, {LookDisabled, 43}, {LookPressed | LookDisabled, 43}};
  for (const Case& c : cases) {
    Rect face = DrawButton(*canvas, Rect{0, 0, 40, 30}, c.state);
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 20, 15), LookColour(c.group + 2)) << "face, state " << c.state;
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 20, 0), LookColour(c.group + 5)) << "outline";
    // The canvas is shared by all cases and starts at 0, so this also shows that no earlier case
    // touched the corner.
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 0, 0), 0u) << "the corners are cut";
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 20, 1), LookColour(c.group + 0)) << "outer highlight on top";
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 20, 28), LookColour(c.group + 4)) << "outer shadow below";
    EXPECT_EQ(ButtonTextColour(c.state), LookColour(c.group + 6));
    EXPECT_EQ(face, (Rect{3, 3, 37, 27}));
  }
}

TEST(ControlLook, DefaultRingFollowsTheWindowsFocus) {
  OwnedCanvas canvas = CanvasCreate(60, 30);
  // All three draws go over the same canvas, and each must repaint the top row for its own ring
  // colour to be found there.
  DrawButton(*canvas, Rect{0, 0, 60, 30}, LookDefault);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 30, 0), LookColour(50));
  DrawButton(*canvas, Rect{0, 0, 60, 30}, LookDefault | LookInactive);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 30, 0), LookColour(48));
  DrawButton(*canvas, Rect{0, 0, 60, 30}, LookHovered);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 30, 0), LookColour(26));
}

TEST(ControlLook, PartImagesReplaceThePlainLook) {
  PartSpec idle;
  idle.width = idle.height = 3;
  idle.palette = {0x123456};
  idle.textColour = 0xABCDEF;
  PartSpec pressed = idle;
  pressed.palette = {0x654321};
  FileSpec spec;
  // Parts 9 and 10 are the idle and the pressed button; the dimmed one is left out on purpose for
  // the fallback below.
  spec.parts = PartsSection({{9, PartBytes(idle)}, {10, PartBytes(pressed)}});
  Bytes file = AppearanceBytes(spec);
  SetAppearance(MemBlockDuplicate(file.data(), file.size()), file.size());
  OwnedCanvas canvas = CanvasCreate(40, 30);
  // With this image the label gets the whole rectangle, not one 3 pixels smaller on each side, and
  // even the corner is painted.
  EXPECT_EQ(DrawButton(*canvas, Rect{0, 0, 40, 30}, 0), (Rect{0, 0, 40, 30}));
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 0, 0), 0x123456u);
  EXPECT_EQ(ButtonTextColour(0), 0xABCDEFu);
  DrawButton(*canvas, Rect{0, 0, 40, 30}, LookPressed);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 39, 29), 0x654321u);
  DrawButton(*canvas, Rect{0, 0, 40, 30}, LookDisabled);
  // 45 is the face of the disabled group, 43 + 2. The fallback is decided per state, as the idle
  // and pressed images are still installed.
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 20, 15), LookColour(45)) << "no dimmed image: the plain look";
  SetAppearance(MemBlock(), 0);
}

TEST(ControlLook, SliderMetricsComeFromBothImagesOrTheDefaults) {
  Rect wide{0, 0, 120, 20}, tall{0, 0, 20, 120};
  EXPECT_EQ(SliderMetricsFor(wide, 0).thumbLength, 13);
  EXPECT_EQ(SliderMetricsFor(wide, LookAlternate).thumbLength, 15);
  EXPECT_EQ(SliderMetricsFor(wide, 0).startInset, 5);
  PartSpec track;
  track.width = 10;
  track.height = 12;
  track.margins[0] = 7;  // left
  track.margins[1] = 2;  // top
  track.margins[2] = 9;  // right
  track.margins[3] = 4;  // bottom
  PartSpec thumb;
  thumb.width = 11;
  thumb.height = 6;
  FileSpec spec;
  // The track 110 has its thumb 114, while the track 122 comes without one. An image pair is used
  // as a whole or not at all, so an incomplete pair falls back to the default metrics.
  spec.parts = PartsSection({{110, PartBytes(track)}, {114, PartBytes(thumb)}, {122, PartBytes(track)}});
  Bytes file = AppearanceBytes(spec);
  SetAppearance(MemBlockDuplicate(file.data(), file.size()), file.size());
  SliderMetrics horizontal = SliderMetricsFor(wide, 0);
  // For a horizontal slider the insets are the track's left and right margins, and the thumb's
  // length is its image width.
  EXPECT_EQ(horizontal.startInset, 7);
  EXPECT_EQ(horizontal.endInset, 9);
  EXPECT_EQ(horizontal.thumbLength, 11);
  EXPECT_EQ(SliderMetricsFor(wide, LookAlternate).thumbLength, 15) << "no alternate thumb image: the defaults";
  EXPECT_EQ(SliderMetricsFor(tall, 0).startInset, 5) << "no upright thumb image: the defaults";
  SetAppearance(MemBlock(), 0);
}

TEST(ControlLook, StatusLightIsTintedByItsState) {
  OwnedCanvas canvas = CanvasCreate(16, 16);
  // Draws the light over the previous one and reads a pixel near the middle, which each draw has
  // to cover for the comparisons to hold.
  auto centre = [&](uint32_t state) {
    DrawStatusLight(*canvas, Rect{0, 0, 16, 16}, state);
    return CanvasPixelAt(canvas.get(), 8, 9);
  };
  Colour red = centre(2), green = centre(4), grey = centre(1);
  // The shift binds tighter than the mask, so this compares the red byte with the green one.
  EXPECT_GT(red >> 16 & 0xFF, red >> 8 & 0xFF);
  EXPECT_GT(green >> 8 & 0xFF, green >> 16 & 0xFF);
  EXPECT_EQ(grey >> 16 & 0xFF, grey & 0xFF);
  EXPECT_EQ(centre(99), grey) << "a state without a tint of its own is grey";
  // Still 0 after four draws on the same canvas.
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 0, 0), 0u) << "outside the disc nothing is drawn";
}

}  // namespace
}  // namespace tandrel
