/*
 * Draws on small canvases and compares the pixels with text pictures or expected words, from
 * creation and wrapping through clipping and shapes to copies. Many tests start from PaperCanvas,
 * which is filled with Paper and has Ink as its pen, and read the result back through Picture. The
 * drawing calls add the origin to their coordinates to get pixels and then cut them to the clip;
 * rectangles and lines leave out their far ends. Bad arguments are expected to raise an error
 * code, which RaisedCode returns.
 */
#include "ui/draw/canvas.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/error.h"
#include "tests/support/raised_code.h"
#include "tests/ui/draw/canvas_picture.h"

namespace tandrel {
namespace {

using testing::Ink;
using testing::PaperCanvas;
using testing::Paper;
using testing::Picture;
using testing::RaisedCode;

TEST(Canvas, CreateChecksSizesAndRoundsRows) {
  EXPECT_EQ(RaisedCode([] { CanvasCreate(0, 5); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { CanvasCreate(5, -1); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { CanvasCreate(CanvasSizeMax + 1, 1); }), ErrLimitExceeded);
  OwnedCanvas canvas = CanvasCreate(3, 2);
  // Three pixels take 12 bytes and the row is padded to 16; four pixels fill 16 exactly and get no
  // padding.
  EXPECT_EQ(canvas->rowBytes, 16u);
  EXPECT_EQ(canvas->bitsPerPixel, 32u);
  EXPECT_EQ(CanvasGetClip(canvas.get()), (Rect{0, 0, 3, 2}));
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 2, 1), 0u) << "a new canvas is black";
  EXPECT_EQ(CanvasCreate(4, 1)->rowBytes, 16u);
}

TEST(Canvas, NullAndStaleCanvasesAreRefused) {
  EXPECT_EQ(RaisedCode([] { CanvasFillRect(nullptr, {0, 0, 1, 1}); }), ErrInvalidValue);
  // The owner is a temporary, so only the bare address survives. The calls below are expected to
  // recognise that it no longer names a live canvas.
  Canvas* stale = CanvasCreate(2, 2).get();  // destroyed at the end of the statement
  EXPECT_EQ(RaisedCode([&] { CanvasPixel(stale, 0, 0, Ink); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { CanvasGetClip(stale); }), ErrInvalidObject);
  Canvas forged;  // a record never made by the layer
  EXPECT_EQ(RaisedCode([&] { CanvasSetColour(&forged, Ink); }), ErrInvalidObject);
  CanvasDestroy(nullptr);
  CanvasDestroy(stale);
}

TEST(Canvas, WrapDrawsIntoTheImageAndLeavesItsMemory) {
  std::vector<uint32_t> memory(6 * 3, Paper);  // rows of 6 words, 4 of them used
  PixelImage image{4, 3, 32, 6 * 4, memory.data()};
  {
    // The inner scope destroys the wrapper before the memory is compared, which shows that the
    // pixels still belong to the vector. The fill to (9, 9) is cut to the 4 by 3 image, so words 4
    // and 5 of each row keep their Paper.
    OwnedCanvas canvas = CanvasWrap(image);
    CanvasSetColour(canvas.get(), Ink);
    CanvasFillRect(canvas.get(), {1, 1, 9, 9});
    EXPECT_EQ(CanvasGetClip(canvas.get()), (Rect{0, 0, 4, 3}));
  }
  std::vector<uint32_t> expected(6 * 3, Paper);
  for (int y = 1; y < 3; ++y)
    for (int x = 1; x < 4; ++x) expected[y * 6 + x] = Ink;
  EXPECT_EQ(memory, expected) << "drawn inside the image's width only, memory still there";

  PixelImage palette = image;
  palette.bitsPerPixel = 8;
  EXPECT_EQ(RaisedCode([&] { CanvasWrap(palette); }), ErrOutOfRange);
  // A row of 4 pixels needs 16 bytes, so a pitch of 12 is refused.
  PixelImage shortRows = image;
  shortRows.rowBytes = 12;
  EXPECT_EQ(RaisedCode([&] { CanvasWrap(shortRows); }), ErrInvalidValue);
}

TEST(Canvas, LineEndsAreExclusiveInEitherOrder) {
  OwnedCanvas canvas = PaperCanvas(6, 4);
  // A horizontal line takes x, y and the end x, a vertical one x, y and the end y. Reversed ends
  // cover the same span as ordered ones: from 5 to 2 inks columns 2, 3 and 4, not 5, 4 and 3.
  CanvasHLine(canvas.get(), 1, 0, 4, Ink);
  CanvasHLine(canvas.get(), 5, 1, 2, Ink);  // reversed: [2, 5)
  CanvasVLine(canvas.get(), 0, 3, 1, Ink);  // reversed: [1, 3)
  CanvasHLine(canvas.get(), 3, 3, 3, Ink);  // empty
  CanvasPixel(canvas.get(), 5, 3, Ink);
  EXPECT_EQ(Picture(canvas.get()),
            ".###..\n"
            "#.###.\n"
            "#.....\n"
            ".....#\n");
}

TEST(Canvas, FillRectExcludesRightAndBottom) {
  OwnedCanvas canvas = PaperCanvas(5, 4);
  CanvasFillRect(canvas.get(), {1, 1, 4, 3});
  CanvasFillRect(canvas.get(), {4, 3, 2, 1});  // inverted: nothing
  EXPECT_EQ(Picture(canvas.get()),
            ".....\n"
            ".###.\n"
            ".###.\n"
            ".....\n");
}

TEST(Canvas, FrameRectThicknesses) {
  // The frame grows inwards. Once twice the thickness reaches the width or height no hole is left:
  // thickness 2 leaves row 2 open at height 5, but nothing at height 4.
  struct Case {
    int32_t thickness;
    Rect rect;
    const char* picture;
  } cases[] = {
      {0, {0, 0, 6, 5}, "......\n......\n......\n......\n......\n"},
      {1, {0, 0, 6, 5}, "######\n#....#\n#....#\n#....#\n######\n"},
      {2, {0, 0, 6, 5}, "######\n######\n##..##\n######\n######\n"},
      {2, {0, 0, 6, 4}, "######\n######\n######\n######\n......\n"},  // 2 * 2 reaches the height
      {3, {1, 0, 6, 5}, ".#####\n.#####\n.#####\n.#####\n.#####\n"},
      {1, {2, 2, 3, 3}, "......\n......\n..#...\n......\n......\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.thickness);
    OwnedCanvas canvas = PaperCanvas(6, 5);
    CanvasFrameRect(canvas.get(), c.rect, c.thickness);
    EXPECT_EQ(Picture(canvas.get()), c.picture);
  }
}

TEST(Canvas, OriginMovesEveryPrimitive) {
  OwnedCanvas canvas = PaperCanvas(5, 4);
  CanvasSetOrigin(canvas.get(), 10, 20);
  CanvasOffsetOrigin(canvas.get(), -9, -19);  // now (1, 1)
  EXPECT_EQ(CanvasGetOrigin(canvas.get()), (Point{1, 1}));
  // The origin is added to each point, so (0, 0) lands on pixel (1, 1) and the line at y 2 inks
  // pixels 3 and 4 of row 3. CanvasGetClip subtracts it, so the whole canvas reads as (-1, -1, 4,
  // 3).
  CanvasPixel(canvas.get(), 0, 0, Ink);
  CanvasHLine(canvas.get(), 2, 2, 4, Ink);
  CanvasFillRect(canvas.get(), {-1, -1, 0, 0});
  EXPECT_EQ(CanvasGetClip(canvas.get()), (Rect{-1, -1, 4, 3}));
  EXPECT_EQ(Picture(canvas.get()),
            "#....\n"
            ".#...\n"
            ".....\n"
            "...##\n");
}

TEST(Canvas, ClipRules) {
  OwnedCanvas canvas = PaperCanvas(8, 6);
  CanvasSetOrigin(canvas.get(), 2, 1);
  // canvas->clip holds pixels, while the calls take origin coordinates. Adding (2, 1) gives (-3,
  // 1, 5, 101), which the canvas bounds cut to the values checked here.
  CanvasSetClip(canvas.get(), {-5, 0, 3, 100});  // pixels (0, 1, 5, 6) after clamping
  EXPECT_EQ(canvas->clip, (Rect{0, 1, 5, 6}));
  EXPECT_EQ(CanvasGetClip(canvas.get()), (Rect{-2, 0, 3, 5}));
  CanvasIntersectClip(canvas.get(), {1, -10, 50, 2});
  EXPECT_EQ(canvas->clip, (Rect{3, 1, 5, 3}));
  CanvasIntersectClip(canvas.get(), {50, 50, 60, 60});
  EXPECT_TRUE(RectIsEmpty(canvas->clip));
  // Setting replaces the clip instead of intersecting with the empty one left above, so the
  // inverted rectangle has to produce an empty clip by itself.
  CanvasSetClip(canvas.get(), {4, 4, 1, 1});  // inverted
  EXPECT_TRUE(RectIsEmpty(canvas->clip));
  CanvasFillRect(canvas.get(), {-100, -100, 100, 100});
  EXPECT_EQ(Picture(canvas.get()).find('#'), std::string::npos);
}

// Every primitive drawn far across the canvas leaves nothing outside the clip, and
// inside it draws what it would without a clip.
TEST(Canvas, ClippingCutsEveryPrimitive) {
  // The thin line spans 4000000000 in each direction, more than an int32_t can hold, so plain
  // 32-bit differences of its ends would overflow.
  struct Primitive {
    const char* name;
    void (*draw)(Canvas*);
  } primitives[] = {
      {"hline", [](Canvas* c) { CanvasHLine(c, -1000, 3, 1000, Ink); }},
      {"vline", [](Canvas* c) { CanvasVLine(c, 4, 1000, -1000, Ink); }},
      {"pixels", [](Canvas* c) {
         for (int y = -2; y < 12; ++y)
           for (int x = -2; x < 12; ++x) CanvasPixel(c, x, y, Ink);
       }},
      {"fill", [](Canvas* c) { CanvasFillRect(c, {-50, -50, 50, 50}); }},
      {"frame", [](Canvas* c) { CanvasFrameRect(c, {-1, -1, 9, 9}, 3); }},
      {"line", [](Canvas* c) { CanvasLine(c, -2000000000, -2000000000, 2000000000, 2000000000, 1); }},
      {"thick line", [](Canvas* c) { CanvasLine(c, -20, 4, 30, 6, 3); }},
      {"polygon", [](Canvas* c) {
         Point points[] = {{-30, -30}, {40, 0}, {0, 40}};
         CanvasFillPolygon(c, points);
       }},
      {"tile", [](Canvas* c) {
         uint32_t pattern[] = {Ink, Ink, Ink, Paper};
         CanvasTile(c, {-9, -9, 90, 90}, PixelImage{2, 2, 32, 8, pattern});
       }},
  };
  const Rect clip{2, 1, 7, 6};
  for (const Primitive& p : primitives) {
    SCOPED_TRACE(p.name);
    // The unclipped drawing is the model. A line or tile that restarted at the clip's edge, rather
    // than being cut by it, would show up as a mismatch.
    OwnedCanvas whole = PaperCanvas(9, 8);
    p.draw(whole.get());
    OwnedCanvas clipped = PaperCanvas(9, 8);
    CanvasSetClip(clipped.get(), clip);
    p.draw(clipped.get());
    // Counts expected ink, since a primitive that missed the clip would otherwise pass by leaving
    // Paper everywhere.
    int inked = 0;
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 9; ++x) {
        Colour expected = RectContains(clip, {x, y}) ? CanvasPixelAt(whole.get(), x, y) : Paper;
        ASSERT_EQ(CanvasPixelAt(clipped.get(), x, y), expected) << x << "," << y << "\n" << Picture(clipped.get());
        inked += expected == Ink;
      }
    }
    EXPECT_GT(inked, 0) << "the case draws inside the clip";
  }
}

TEST(Canvas, LinesRoundToTheNearestPixelAndStopBeforeTheEnd) {
  // At x 1, 3 and 5 the exact y falls halfway between two rows, and such ties go on in the
  // direction of travel. At x 3, where y is 1.5, the line from the left takes row 2 and the
  // reversed one row 1, so the pictures differ in more than their end pixels.
  OwnedCanvas canvas = PaperCanvas(7, 4);
  CanvasLine(canvas.get(), 0, 0, 6, 3, 1);
  EXPECT_EQ(Picture(canvas.get()),
            "#......\n"
            ".##....\n"
            "...##..\n"
            ".....#.\n");
  OwnedCanvas reversed = PaperCanvas(7, 4);
  CanvasLine(reversed.get(), 6, 3, 0, 0, 1);
  EXPECT_EQ(Picture(reversed.get()),
            ".#.....\n"
            "..##...\n"
            "....##.\n"
            "......#\n")
      << "the same line from the other end: the start is drawn, the end is not";
  OwnedCanvas horizontal = PaperCanvas(7, 4);
  CanvasLine(horizontal.get(), 1, 1, 5, 1, 1);
  CanvasLine(horizontal.get(), 3, 3, 3, 3, 1);  // no length: nothing
  CanvasLine(horizontal.get(), 0, 3, 6, 3, 0);  // thickness 0: nothing
  EXPECT_EQ(Picture(horizontal.get()),
            ".......\n"
            ".####..\n"
            ".......\n"
            ".......\n");
}

TEST(Canvas, ThickLinesSweepThePenSquare) {
  OwnedCanvas canvas = PaperCanvas(8, 5);
  CanvasLine(canvas.get(), 1, 1, 5, 1, 2);  // squares at x = 1..4: columns 1 to 5
  EXPECT_EQ(Picture(canvas.get()),
            "........\n"
            ".#####..\n"
            ".#####..\n"
            "........\n"
            "........\n");
  OwnedCanvas diagonal = PaperCanvas(6, 6);
  // The pen's corner visits (0, 0) to (3, 3), and its square reaches one pixel right and down from
  // there, so (4, 4) is inked although the line stops before it.
  CanvasLine(diagonal.get(), 0, 0, 4, 4, 2);
  EXPECT_EQ(Picture(diagonal.get()),
            "##....\n"
            "###...\n"
            ".###..\n"
            "..###.\n"
            "...##.\n"
            "......\n");
}

TEST(Canvas, PolygonFillsPixelCentresInside) {
  OwnedCanvas canvas = PaperCanvas(6, 5);
  Point rectangle[] = {{1, 1}, {4, 1}, {4, 3}, {1, 3}};
  CanvasFillPolygon(canvas.get(), rectangle);
  EXPECT_EQ(Picture(canvas.get()),
            "......\n"
            ".###..\n"
            ".###..\n"
            "......\n"
            "......\n");
  OwnedCanvas triangle = PaperCanvas(6, 4);
  // In row 0 the centres lie at y 0.5, where the slanted edge is at x = 6 - 1.5 * 0.5 = 5.25, so
  // the centres 0.5 to 4.5 give five pixels. In row 3 the edge is at 0.75 and one pixel is left.
  Point points[] = {{0, 0}, {6, 0}, {0, 4}};
  CanvasFillPolygon(triangle.get(), points);
  EXPECT_EQ(Picture(triangle.get()),
            "#####.\n"
            "####..\n"
            "##....\n"
            "#.....\n");
  Point two[] = {{0, 0}, {5, 5}};
  CanvasFillPolygon(triangle.get(), two);  // fewer than three points: nothing
}

TEST(Canvas, TileAlignsToThePatternInOriginCoordinates) {
  const Colour a = 0xA, b = 0xB, c = 0xC;
  uint32_t pattern[] = {a, b, c, /* pad */ 0, c, a, b, 0};
  PixelImage image{3, 2, 32, 16, pattern};
  OwnedCanvas canvas = CanvasCreate(4, 3);
  CanvasSetOrigin(canvas.get(), -2, -1);  // pixel (0, 0) is origin point (2, 1)
  // The pattern position is the origin point modulo the pattern size: (2, 1) is column 2 of row 1,
  // which is b, and the next pixel wraps to column 0, which is c. The pad word at the end of each
  // pattern row is not drawn.
  CanvasTile(canvas.get(), {2, 1, 6, 4}, image);
  std::vector<Colour> got;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) got.push_back(CanvasPixelAt(canvas.get(), x, y));
  EXPECT_EQ(got, (std::vector<Colour>{b, c, a, b, /**/ c, a, b, c, /**/ b, c, a, b}));

  uint32_t ramp[] = {1, 2, 3};
  OwnedCanvas ramped = CanvasCreate(2, 5);
  // This one-pixel-wide pattern counts from the rectangle's top instead: y 1 takes the first
  // entry, where alignment to the origin would take the second. Row 0 lies outside the rectangle
  // and stays black.
  CanvasTile(ramped.get(), {0, 1, 2, 5}, PixelImage{1, 3, 32, 4, ramp});
  std::vector<Colour> column;
  for (int y = 0; y < 5; ++y) column.push_back(CanvasPixelAt(ramped.get(), 1, y));
  EXPECT_EQ(column, (std::vector<Colour>{0, 1, 2, 3, 1})) << "a ramp starts at the rectangle's top";

  uint32_t bytes[] = {0};
  EXPECT_EQ(RaisedCode([&] { CanvasTile(canvas.get(), {0, 0, 1, 1}, PixelImage{1, 1, 8, 4, bytes}); }),
            ErrOutOfRange);
}

TEST(Canvas, ColourSettersKeepTheColourFormat) {
  OwnedCanvas canvas = CanvasCreate(1, 1);
  CanvasSetColour(canvas.get(), 0xFF336699);
  EXPECT_EQ(CanvasGetColour(canvas.get()), 0x336699u) << "the pad byte stays 0";
  CanvasSetColourFromElement(canvas.get(), 2);  // an element number: ignored
  EXPECT_EQ(CanvasGetColour(canvas.get()), 0x336699u);
  CanvasSetColourFromElement(canvas.get(), 0x000100);
  EXPECT_EQ(CanvasGetColour(canvas.get()), 0x000100u);
  // The source is set without naming a canvas, so it is shared state that outlives this one.
  // Clearing it below keeps it from reaching other tests, and an index then gives 0.
  CanvasSetColourSource([](uint32_t entry) -> Colour { return entry == 5 ? 0xABCDEF : 0; });
  CanvasSetColourIndex(canvas.get(), 5);
  EXPECT_EQ(CanvasGetColour(canvas.get()), 0xABCDEFu);
  CanvasSetColourSource(nullptr);
  CanvasSetColourIndex(canvas.get(), 5);
  EXPECT_EQ(CanvasGetColour(canvas.get()), 0u);
}

TEST(Canvas, CopyCutsToSourceAndTargetClip) {
  OwnedCanvas source = PaperCanvas(4, 3);
  CanvasFillRect(source.get(), {0, 0, 2, 3});
  CanvasSetOrigin(source.get(), 100, 100);  // ignored by the copy
  OwnedCanvas target = PaperCanvas(6, 4);
  CanvasSetOrigin(target.get(), 1, 0);
  CanvasSetClip(target.get(), {0, 1, 4, 4});  // pixels (1, 1, 5, 4)
  // The source rectangle is in plain source pixels, while the target point goes through the
  // target's origin. Both are cut together, so losing a source column skips a target column and
  // does not shift the picture.
  CanvasCopy(source.get(), {-1, 0, 4, 3}, target.get(), {-1, 0});
  // The source column -1 does not exist; columns 0 to 3 land at origin x 0 to 3,
  // pixels 1 to 4; row 0 is outside the clip.
  EXPECT_EQ(Picture(target.get()),
            "......\n"
            ".##...\n"
            ".##...\n"
            "......\n");
}

TEST(Canvas, CopyWithinOneCanvasOverlapping) {
  OwnedCanvas canvas = PaperCanvas(5, 5);
  CanvasFillRect(canvas.get(), {0, 0, 2, 2});
  CanvasPixel(canvas.get(), 2, 2, Ink);
  // Row 1 is both read and written. A plain top-down copy would ink (2, 1) from row 0 and then
  // carry that ink on to (3, 2), which must stay blank.
  CanvasCopy(canvas.get(), {0, 0, 3, 3}, canvas.get(), {1, 1});
  EXPECT_EQ(Picture(canvas.get()),
            "##...\n"
            "###..\n"
            ".##..\n"
            "...#.\n"
            ".....\n");
  // Moving up and left turns the danger round: here a bottom-up copy would overwrite rows before
  // they are read, so no single in-place order serves both copies.
  CanvasCopy(canvas.get(), {1, 1, 4, 4}, canvas.get(), {0, 0});
  EXPECT_EQ(Picture(canvas.get()),
            "##...\n"
            "##...\n"
            "..#..\n"
            "...#.\n"
            ".....\n");
}

TEST(Canvas, CopyToAndFromARawBuffer) {
  OwnedCanvas source = PaperCanvas(3, 2);
  CanvasPixel(source.get(), 0, 0, Ink);
  CanvasPixel(source.get(), 2, 1, Ink);
  // A 4 x 3 buffer with a pitch of 6 words; the copy at (2, 1) is cut at its right.
  std::vector<uint32_t> buffer(6 * 3, 7);
  CanvasCopyToBuffer(source.get(), {0, 0, 3, 2}, buffer.data(), 4, 3, 24, {2, 1});
  std::vector<uint32_t> expected(6 * 3, 7);
  // The index is row * 6 + column. The source's ink at (2, 1) would land in column 4, outside the
  // buffer's width though inside its pitch, so the 7 there has to survive.
  expected[6 + 2] = Ink;
  expected[6 + 3] = Paper;
  expected[12 + 2] = Paper;
  expected[12 + 3] = Paper;
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(RaisedCode([&] { CanvasCopyToBuffer(source.get(), {0, 0, 1, 1}, buffer.data(), 4, 3, 12, {}); }),
            ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { CanvasCopyToBuffer(source.get(), {0, 0, 1, 1}, nullptr, 4, 3, 24, {}); }),
            ErrInvalidValue);

  OwnedCanvas back = PaperCanvas(3, 3);
  CanvasCopyFromBuffer(buffer.data(), 4, 3, 24, {2, 1, 6, 3}, back.get(), {1, 0});
  EXPECT_EQ(Picture(back.get()),
            ".#.\n"
            "...\n"
            "...\n");
  // Picture shows anything but ink as '.', so a stray 7 from the buffer would pass for Paper
  // there; these checks look at the real values.
  EXPECT_EQ(CanvasPixelAt(back.get(), 2, 0), Paper);
  EXPECT_EQ(CanvasPixelAt(back.get(), 0, 0), Paper);
}

}  // namespace
}  // namespace tandrel
