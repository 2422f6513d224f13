/*
 * Checks the window frame's geometry, hit testing and drawing, with and without frame images.
 * Borders, box rectangles and hit results are all worked out from the window rectangle and the
 * style flags, so most checks need no window or canvas. Installing an appearance replaces the
 * default measures with the margins and sizes of its images. The fixture puts the default back
 * after each test, as the appearance is shared state.
 */
#include "ui/look/frame_drawing.h"

#include <gtest/gtest.h>

#include "tests/ui/look/appearance_builder.h"
#include "ui/look/appearance.h"

namespace tandrel {
namespace {

using look_test::AppearanceBytes;
using look_test::Bytes;
using look_test::FileSpec;
using look_test::PartBytes;
using look_test::PartSpec;
using look_test::PartsSection;

constexpr uint32_t Standard = FrameHasClose | FrameHasZoom | FrameResizable;

class FrameDrawingTest : public ::testing::Test {
 protected:
  // Runs even after a failed ASSERT, so one failure doesn't leave its appearance to the next test.
  void TearDown() override { SetAppearance(MemBlock(), 0); }
  static void Install(const Bytes& file) { SetAppearance(MemBlockDuplicate(file.data(), file.size()), file.size()); }
  // An image of one colour: the palette has a single entry and no pixels are given.
  static PartSpec Flat(uint16_t width, uint16_t height, uint32_t colour) {
    PartSpec spec;
    spec.width = width;
    spec.height = height;
    spec.palette = {colour};
    return spec;
  }
};

TEST_F(FrameDrawingTest, DefaultGeometry) {
  Rect window{100, 50, 400, 300};
  EXPECT_EQ(AppearanceFrameBorders(Standard), (LookBorders{6, 22, 6, 6}));
  EXPECT_EQ(AppearanceFrameBorders(FrameKindThin), (LookBorders{4, 4, 4, 4}));
  // Rectangles are in the window's own coordinate space: the content starts at 100 + 6 and 50 +
  // 22. The resize corner is the last 21 pixels both ways, and the grow box is that corner without
  // its outer 4. A part that the style doesn't have gives an empty rectangle, and a thin frame has
  // no close box even when the flag asks for one.
  struct Case {
    int part;
    uint32_t style;
    Rect rect;
  } cases[] = {
      {FramePartContent, Standard, {106, 72, 394, 294}},
      {FramePartResize, Standard, {379, 279, 400, 300}},
      {FramePartGrow, Standard, {379, 279, 396, 296}},
      {FramePartClose, Standard, {103, 50, 119, 72}},
      {FramePartWindowMenu, Standard | FrameHasWindowMenu, {123, 50, 162, 72}},
      {FramePartZoom, Standard, {361, 50, 379, 72}},
      {FramePartMinimise, Standard, {379, 50, 398, 72}},
      {FramePartMinimise, Standard | FrameNoMinimise, {}},
      {FramePartWindowMenu, Standard, {}},
      {FramePartResize, FrameHasClose, {}},
      {FramePartContent, FrameKindThin | FrameHasClose, {104, 54, 396, 296}},
      {FramePartClose, FrameKindThin | FrameHasClose, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(AppearanceFramePartRect(c.part, window, c.style), c.rect) << "part " << c.part << " style " << c.style;
  // The resize corner wins over the content, the content over the frame.
  EXPECT_EQ(AppearanceFrameHitTest(window, Standard, Point{390, 290}), FramePartResize);
  EXPECT_EQ(AppearanceFrameHitTest(window, Standard, Point{200, 200}), FramePartContent);
  // (110, 60) is inside the close box, which spans 103 to 119 across. At x = 200 the title bar has
  // no box, so the answer is the frame itself, and 99 is one pixel left of the window.
  EXPECT_EQ(AppearanceFrameHitTest(window, Standard, Point{110, 60}), FramePartClose);
  EXPECT_EQ(AppearanceFrameHitTest(window, Standard, Point{200, 60}), FramePartFrame);
  EXPECT_EQ(AppearanceFrameHitTest(window, Standard, Point{99, 60}), FramePartNone);
}

TEST_F(FrameDrawingTest, FrameImageOfUnusualWidthsGivesTheBordersAndBoxes) {
  PartSpec frame = Flat(40, 40, 0x202020);
  frame.insets[0] = frame.insets[1] = frame.insets[2] = frame.insets[3] = 10;
  // The frame image's margins become the window's borders. They are separate from the insets,
  // which are 10 all round here and don't show up in the borders.
  frame.margins[0] = 3;   // left
  frame.margins[1] = 30;  // top
  frame.margins[2] = 9;   // right
  frame.margins[3] = 1;   // bottom
  PartSpec close = Flat(12, 12, 0xAA0000);
  close.margins[0] = 4;
  close.margins[1] = 7;
  PartSpec minimise = Flat(10, 14, 0x00AA00);
  minimise.margins[2] = 6;
  minimise.margins[1] = 2;
  FileSpec spec;
  spec.parts = PartsSection({{204, PartBytes(frame)},
                             {209, PartBytes(close)},
                             {207, PartBytes(close)},
                             {214, PartBytes(minimise)},
                             {217, PartBytes(close)}});  // a zoom box without its pressed image
  Install(AppearanceBytes(spec));
  Rect window{0, 0, 200, 120};
  EXPECT_EQ(AppearanceFrameBorders(Standard), (LookBorders{3, 30, 9, 1}));
  // The right and bottom margins count from the far edges: 200 - 9 = 191 and 120 - 1 = 119.
  EXPECT_EQ(AppearanceFramePartRect(FramePartContent, window, Standard), (Rect{3, 30, 191, 119}));
  EXPECT_EQ(AppearanceFramePartRect(FramePartClose, window, Standard), (Rect{4, 7, 16, 19}));
  // The minimise box hangs from the right edge: 200 - 6 = 194 is its right side and its image
  // width of 10 puts the left at 184. The close box above hangs from the left edge instead.
  EXPECT_EQ(AppearanceFramePartRect(FramePartMinimise, window, Standard), (Rect{184, 2, 194, 16}));
  EXPECT_EQ(AppearanceFramePartRect(FramePartZoom, window, Standard), (Rect{})) << "no pressed image: no box";
  // An image isn't enough by itself; the style must ask for the box too.
  EXPECT_EQ(AppearanceFramePartRect(FramePartClose, window, Standard & ~FrameHasClose), (Rect{}));
  EXPECT_EQ(AppearanceFrameBorders(FrameKindThin), (LookBorders{4, 4, 4, 4})) << "no thin frame image: the default";

  OwnedCanvas canvas = CanvasCreate(200, 120);
  FrameDrawing drawing{window, Standard, true, FramePartNone, nullptr, 0};
  DrawWindowFrame(*canvas, drawing);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 1, 60), 0x202020u) << "the frame image, stretched";
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 5, 8), 0xAA0000u) << "the close box at its margins";
  // This point is in the content area, which the plain frame leaves alone but a frame image paints
  // over.
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 100, 60), 0x202020u) << "the frame image covers the whole window";
}

TEST_F(FrameDrawingTest, PlainFrameDrawsTheRampAndTheRings) {
  Rect window{0, 0, 120, 60};
  for (bool focused : {false, true}) {
    SCOPED_TRACE(focused);
    // A fresh canvas for each pass keeps the content pixel at 0 until the check at the end.
    OwnedCanvas canvas = CanvasCreate(120, 60);
    FrameDrawing drawing{window, FrameHasClose, focused, FramePartNone, nullptr, 0};
    DrawWindowFrame(*canvas, drawing);
    // Each ramp starts right after its seven ring colours: 79 + 7 = 86 and 54 + 7 = 61.
    uint32_t group = focused ? 79 : 54, ramp = focused ? 86 : 61;
    // The rings run inwards from the edge: outline in row 0, highlight in row 1, and at the bottom
    // outline in row 59, shadow in row 58. The mask drops the entry's top byte, which isn't part
    // of the colour compared.
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 60, 0), ColourOf(group + 5) & 0xFFFFFF) << "outline";
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 60, 1), ColourOf(group + 0) & 0xFFFFFF) << "outer highlight";
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 60, 59), ColourOf(group + 5) & 0xFFFFFF);
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 60, 58), ColourOf(group + 4) & 0xFFFFFF) << "outer shadow";
    for (int32_t row = 0; row < 18; ++row)
      EXPECT_EQ(CanvasPixelAt(canvas.get(), 60, 2 + row), ColourOf(ramp + row) & 0xFFFFFF) << "ramp row " << row;
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 60, 30), 0u) << "the content is not touched";
  }
}

}  // namespace
}  // namespace tandrel
