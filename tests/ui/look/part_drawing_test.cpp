/*
 * Checks how part images, icons, colour elements and role images reach a canvas. Part images are
 * built as bytes, read back with ReadPartImage and drawn, so the reader is exercised along with
 * the drawing. Other tests install a whole appearance and draw by icon or element number, which
 * brings in the fallbacks to built-in images and colours. Most canvases start out filled with one
 * paper colour, so a pixel that was not drawn can be told from one that was.
 */
#include "ui/look/part_drawing.h"

#include <gtest/gtest.h>

#include "tests/ui/look/appearance_builder.h"
#include "ui/look/appearance.h"

namespace tandrel {
namespace {

using look_test::AppearanceBytes;
using look_test::Bytes;
using look_test::FileSpec;
using look_test::IconSection;
using look_test::PartBytes;
using look_test::PartSpec;
using look_test::PartsSection;

// None of the images drawn here uses this colour, which is what makes it a mark for untouched
// pixels.
constexpr Colour Paper = 0x0A0B0C;

OwnedCanvas PaperCanvas(int32_t width, int32_t height) {
  OwnedCanvas canvas = CanvasCreate(width, height);
  CanvasSetColour(canvas.get(), Paper);
  CanvasFillRect(canvas.get(), Rect{0, 0, width, height});
  return canvas;
}

// A 5 x 5 image whose every pixel has a colour of its own (0xYX00), with the
// transparent index at (1, 3) and (4, 0).
PartSpec FiveByFive(uint8_t maskKind) {
  PartSpec spec;
  spec.width = 5;
  spec.height = 5;
  spec.maskKind = maskKind;
  spec.palette.clear();
  for (uint32_t y = 0; y < 5; ++y)
    for (uint32_t x = 0; x < 5; ++x) {
      // Column 2 of row 1 becomes 0x203000, so a pixel on the canvas tells which source pixel it
      // came from.
      spec.palette.push_back(0x100000 * (y + 1) | 0x1000 * (x + 1));
      spec.pixels.push_back(static_cast<uint8_t>(y * 5 + x));
    }
  spec.transparent = 99;
  // The 25 pixels use indexes 0 to 24, so this entry gets index 25 and belongs to no visible
  // pixel.
  spec.palette.push_back(0xFF00FF);  // 25, the transparent one
  spec.pixels[3 * 5 + 1] = 25;
  spec.pixels[0 * 5 + 4] = 25;
  spec.transparent = 25;
  spec.insets[0] = 2;  // left
  spec.insets[1] = 1;  // top
  spec.insets[2] = 1;  // right
  spec.insets[3] = 2;  // bottom
  return spec;
}

TEST(PartDrawing, NineSliceIntoALargerRectangle) {
  Bytes bytes = PartBytes(FiveByFive(PartMaskIndex));
  PartImage image = ReadPartImage(bytes.data(), bytes.size(), 0);
  OwnedCanvas canvas = PaperCanvas(17, 13);
  // Leaves paper on all four sides, so drawing outside the target would be noticed as well.
  Rect target{2, 3, 15, 12};  // 13 x 9
  DrawPart(*canvas, target, image);
  // Corners unscaled, bands repeat column 2 (left inset) and row 1 (top inset), the
  // middle is the pixel (2, 1).
  auto sourceX = [](int32_t dx) { return dx < 2 ? dx : dx >= 13 - 1 ? dx - 8 : 2; };
  auto sourceY = [](int32_t dy) { return dy < 1 ? dy : dy >= 9 - 2 ? dy - 4 : 1; };
  for (int32_t y = 0; y < 13; ++y)
    for (int32_t x = 0; x < 17; ++x) {
      Colour expected = Paper;
      if (RectContains(target, Point{x, y})) {
        int32_t sx = sourceX(x - target.left), sy = sourceY(y - target.top);
        // Both transparent pixels lie in corners, which aren't repeated, so each leaves one pixel
        // of paper: (1, 3) at canvas (3, 10) and (4, 0) at canvas (14, 3).
        bool transparent = (sx == 1 && sy == 3) || (sx == 4 && sy == 0);
        if (!transparent) expected = 0x100000 * (sy + 1) | 0x1000 * (sx + 1);
      }
      ASSERT_EQ(CanvasPixelAt(canvas.get(), x, y), expected) << x << "," << y;
    }
}

TEST(PartDrawing, AlphaMaskBlends) {
  PartSpec spec;
  spec.width = 3;
  spec.height = 1;
  spec.maskKind = 8;
  spec.palette = {0xFFFFFF};
  // White over black makes the result equal to the mask value: 128 gives 0x80 in each channel.
  spec.mask = {0, 128, 255};
  Bytes bytes = PartBytes(spec);
  PartImage image = ReadPartImage(bytes.data(), bytes.size(), 0);
  OwnedCanvas canvas = CanvasCreate(3, 1);  // black
  DrawPartImage(*canvas, 0, 0, image);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 0, 0), 0x000000u);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 1, 0), 0x808080u);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 2, 0), 0xFFFFFFu);
}

TEST(PartDrawing, DrawingHonoursOriginAndClip) {
  Bytes bytes = PartBytes(FiveByFive(PartMaskNone));
  PartImage image = ReadPartImage(bytes.data(), bytes.size(), 0);
  OwnedCanvas canvas = PaperCanvas(10, 10);
  CanvasSetOrigin(canvas.get(), 3, 2);
  // The clip is given relative to the origin, so 0 to 4 becomes canvas columns 3 to 6 and rows 2
  // to 5. The target reaches past the clip on every side, and past the canvas on the right and at
  // the bottom.
  CanvasSetClip(canvas.get(), Rect{0, 0, 4, 4});
  DrawPart(*canvas, Rect{-2, -2, 10, 10}, image);
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) {
      bool inside = x >= 3 && x < 7 && y >= 2 && y < 6;
      EXPECT_EQ(CanvasPixelAt(canvas.get(), x, y) != Paper, inside) << x << "," << y;
    }
}

TEST(PartDrawing, IconsTakeTheSmallImageUnder24Pixels) {
  EXPECT_FALSE(IconUsesLargeImage(Rect{0, 0, 100, 23}));
  // One short side is enough for the small image; both must be at least 24 for the large one.
  EXPECT_FALSE(IconUsesLargeImage(Rect{0, 0, 23, 40}));
  EXPECT_TRUE(IconUsesLargeImage(Rect{0, 0, 24, 24}));

  // An appearance whose icon 2 is one flat colour per size, with no large image of icon 5.
  auto flat = [](uint16_t side, uint32_t colour) {
    PartSpec spec;
    spec.width = spec.height = side;
    spec.palette = {colour};
    return PartBytes(spec);
  };
  FileSpec spec;
  spec.icons = IconSection({{2, {flat(16, 0x00AA00), flat(32, 0x0000AA)}}, {5, {flat(16, 0xAA0000), {}}}});
  Bytes file = AppearanceBytes(spec);
  SetAppearance(MemBlockDuplicate(file.data(), file.size()), file.size());
  OwnedCanvas canvas = PaperCanvas(64, 40);
  DrawIcon(2, *canvas, Rect{0, 0, 64, 23});
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 32, 11), 0x00AA00u) << "a wide rectangle 23 high: the small image";
  // (64 - 16) / 2 = 24 is the icon's first column, so 23 is the last one still paper.
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 23, 11), Paper) << "centred, 16 wide";
  DrawIcon(2, *canvas, Rect{0, 0, 40, 40});
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 20, 20), 0x0000AAu);
  DrawIcon(1, *canvas, Rect{0, 0, 40, 40});  // not in the file: the built-in error icon
  // The large image of icon 2 is still on the canvas from the draw before, so a change here means
  // that the built-in icon was drawn over it.
  EXPECT_NE(CanvasPixelAt(canvas.get(), 20, 20), 0x0000AAu);
  // Earlier icons covered (20, 20), so the check for drawing nothing needs new paper.
  canvas = PaperCanvas(64, 40);
  DrawIcon(192, *canvas, Rect{0, 0, 40, 40});
  DrawIcon(2, *canvas, Rect{10, 10, 10, 30});
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 20, 20), Paper) << "icon 192 and an empty rectangle draw nothing";
  SetAppearance(MemBlock(), 0);
}

TEST(PartDrawing, FillElementTilesSlotOneForTheBackground) {
  PartSpec tile;
  tile.width = 2;
  tile.height = 1;
  tile.palette = {0x111111, 0x222222};
  tile.pixels = {0, 1};
  FileSpec spec;
  spec.parts = PartsSection({{1, PartBytes(tile)}});
  Bytes file = AppearanceBytes(spec);
  SetAppearance(MemBlockDuplicate(file.data(), file.size()), file.size());
  OwnedCanvas canvas = PaperCanvas(4, 2);
  FillElement(*canvas, Rect{0, 0, 4, 2}, 2);
  // The two-pixel tile repeats both ways: even columns are 0x111111, odd ones 0x222222, and the
  // one-pixel height fills row 1 like row 0. Part 1 is used here for element 2.
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 0, 1), 0x111111u);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 3, 0), 0x222222u);
  FillElement(*canvas, Rect{0, 0, 4, 2}, 5);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 1, 1), 0xFFFFFFu) << "no colours in the file: the built-in entry 5";
  SetAppearance(MemBlock(), 0);
  // With no appearance installed, the background is the built-in entry 2, 0x333333.
  FillElement(*canvas, Rect{0, 0, 4, 2}, 999);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 1, 1), 0x333333u) << "entries above 203 are the background";
}

TEST(PartDrawing, RoleImagesFollowTheScheme) {
  OwnedCanvas canvas = PaperCanvas(14, 14);
  DrawRoleImage(*canvas, 0, 0, BuiltinRoleImages[RoleCheckBoxOff]);
  Colour builtinFace = CanvasPixelAt(canvas.get(), 7, 8);
  // The box's face is drawn with role 31, which is the face of the idle button group, 29 + 2.
  EXPECT_EQ(builtinFace, ColourOf(31));
  RoleShift pressed;
  // Moves the seven roles from 29 on to 36 on, so role 31 is drawn as 38. The image's data stays
  // the same; the shift is applied while drawing.
  pressed.Add(29, 36, 7);
  DrawRoleImage(*canvas, 0, 0, BuiltinRoleImages[RoleCheckBoxOff], pressed);
  EXPECT_EQ(CanvasPixelAt(canvas.get(), 7, 8), ColourOf(38));
}

}  // namespace
}  // namespace tandrel
