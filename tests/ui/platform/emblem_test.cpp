/*
 * The emblem exists as checked-in icon files, as a table of bitmaps and as an icon the appearance
 * draws, and these tests hold the forms to each other. The files are made afresh in a temporary
 * folder and compared byte for byte, and the scalable file is rendered by an outside tool and
 * measured against the largest picture. EmblemImage is compared with what DrawIcon paints, then
 * with the table and at sizes between and beyond the table's.
 */
#include "ui/platform/emblem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/piped_process.h"
#include "tests/support/temp_folder.h"
#include "tests/ui/platform/xvfb_server.h"
#include "ui/draw/canvas.h"
#include "ui/look/appearance.h"
#include "ui/look/part_drawing.h"
#include "ui/platform/emblem_data.h"

namespace tandrel {
namespace {

using testing::PipedProcess;

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string, which is why the caller checks that the made file is not empty: two missing files would
// otherwise compare equal.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each path is relative and serves twice, under the folder the tool wrote to and under the source
// root.
const std::vector<std::string> MadeFiles = {
    "desktop/icons/hicolor/16x16/apps/tandrel.png",   "desktop/icons/hicolor/22x22/apps/tandrel.png",
    "desktop/icons/hicolor/24x24/apps/tandrel.png",   "desktop/icons/hicolor/32x32/apps/tandrel.png",
    "desktop/icons/hicolor/48x48/apps/tandrel.png",   "desktop/icons/hicolor/64x64/apps/tandrel.png",
    "desktop/icons/hicolor/128x128/apps/tandrel.png", "desktop/icons/hicolor/256x256/apps/tandrel.png",
    "desktop/icons/hicolor/scalable/apps/tandrel.svg", "ui/platform/emblem_data.cpp",
};

TEST(Emblem, CheckedInIconsAreWhatTheToolMakes) {
  const std::string tool = std::string(TANDREL_BINARY_DIR) + "/tools/make-desktop-icons";
  testing::TempFolder folder;
  // The second argument is where the tool writes, so a run of the test leaves the checked-in files
  // alone.
  PipedProcess make(tool, {TANDREL_SOURCE_DIR, folder.Path()});
  ASSERT_TRUE(make.Started()) << tool << " was not built";
  ASSERT_EQ(make.Wait(60000), 0) << make.Transcript();
  for (const std::string& file : MadeFiles) {
    const std::string made = ReadAll(folder.PathOf(file));
    EXPECT_FALSE(made.empty()) << file;
    // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would print both files' binary contents
    // on a mismatch.
    EXPECT_TRUE(made == ReadAll(std::string(TANDREL_SOURCE_DIR) + "/" + file))
        << file << " is out of date: run make-desktop-icons SOURCE_ROOT SOURCE_ROOT";
  }
}

// The scalable icon and the largest picture come from the same shapes: drawn by
// librsvg at 256 pixels the two differ only along the edges.
TEST(Emblem, TheScalableIconDrawsAsTheLargestPicture) {
  if (!testing::ToolOnPath("rsvg-convert") || !testing::ToolOnPath("compare"))
    GTEST_SKIP() << "rsvg-convert or ImageMagick is not installed";
  testing::TempFolder folder;
  const std::string theme = std::string(TANDREL_SOURCE_DIR) + "/desktop/icons/hicolor/";
  PipedProcess draw("rsvg-convert", {"-w", "256", "-h", "256", "-o", folder.PathOf("drawn.png"),
                                     theme + "scalable/apps/tandrel.svg"});
  ASSERT_EQ(draw.Wait(20000), 0) << draw.Transcript();
  PipedProcess compare("compare", {"-metric", "RMSE", folder.PathOf("drawn.png"),
                                   theme + "256x256/apps/tandrel.png", folder.PathOf("difference.png")});
  // The exit status is not asserted: compare returns 1 for images that merely differ, as these do
  // along the edges. A real failure shows as a missing parenthesis below.
  compare.Wait(20000);
  // "absolute (normalised)" on standard error.
  const std::string metric = compare.ErrorText();
  const size_t open = metric.find('(');
  ASSERT_NE(open, std::string::npos) << metric;
  // atof stops at the closing parenthesis, so "327.7 (0.005)" reads as 0.005 and passes.
  EXPECT_LT(std::atof(metric.c_str() + open + 1), 0.01) << metric;
}

// The window system's emblem is icon 91 as the built-in appearance draws it: blended
// over a background, the same pixels as DrawIcon gives on a canvas of that colour.
TEST(Emblem, TheWindowsEmblemIsIcon91OfTheBuiltInAppearance) {
  SetAppearance(MemBlock(), 0);
  constexpr uint32_t Paper = 0x203040;
  for (uint32_t size : {16u, 32u}) {
    OwnedCanvas canvas = CanvasCreate(static_cast<int32_t>(size), static_cast<int32_t>(size));
    CanvasSetColour(canvas.get(), Paper);
    CanvasFillRect(canvas.get(), Rect{0, 0, int32_t(size), int32_t(size)});
    DrawIcon(91, *canvas, Rect{0, 0, int32_t(size), int32_t(size)});
    const TrayImage emblem = EmblemImage(size);
    // The width is asserted before the loops because they index argb by size.
    ASSERT_EQ(emblem.width, size);
    int worst = 0;
    for (uint32_t y = 0; y < size; ++y)
      for (uint32_t x = 0; x < size; ++x) {
        const uint32_t argb = emblem.argb[y * size + x], alpha = argb >> 24;
        const uint32_t drawn = CanvasPixelAt(canvas.get(), int32_t(x), int32_t(y));
        for (int shift = 0; shift <= 16; shift += 8) {
          const int over = (argb >> shift) & 0xFF, under = (Paper >> shift) & 0xFF;
          // Adding 127 rounds to the nearest level. Red 255 at alpha 128 over the paper's 32 gives
          // (32640 + 4064 + 127) / 255 = 144, where plain truncation would give 143.
          const int blended = (over * int(alpha) + under * (255 - int(alpha)) + 127) / 255;
          worst = std::max(worst, std::abs(blended - int((drawn >> shift) & 0xFF)));
        }
      }
    EXPECT_LE(worst, 2) << size << " pixels: the largest difference of a channel";
  }
}

TEST(Emblem, EachSizeIsMadeOrAveragedDown) {
  for (const EmblemBitmap& bitmap : EmblemBitmaps) {
    const TrayImage image = EmblemImage(bitmap.size);
    ASSERT_EQ(image.width, bitmap.size);
    ASSERT_EQ(image.height, bitmap.size);
    // The table is read for as many words as the image holds.
    EXPECT_TRUE(std::equal(image.argb.begin(), image.argb.end(), bitmap.argb)) << bitmap.size;
  }
  struct Case {
    uint32_t asked, made;
  } cases[] = {{1, 1}, {20, 20}, {40, 40}, {63, 63}, {65, 64}, {500, 64}};
  // Up to 64 the size comes back as asked; 65 and 500 both come back as 64.
  for (const Case& c : cases) {
    const TrayImage image = EmblemImage(c.asked);
    ASSERT_EQ(image.width, c.made) << c.asked;
    ASSERT_EQ(image.argb.size(), size_t(c.made) * c.made) << c.asked;
    // A disc: the corners clear, the middle opaque (the one-pixel emblem is half covered).
    const uint32_t middle = image.argb[size_t(c.made / 2) * c.made + c.made / 2];
    // For 20 the middle is index 10 * 20 + 10 = 210. At size 1 the corner and the middle are the
    // same pixel, so the two checks could not both hold.
    if (c.made > 1) {
      EXPECT_EQ(image.argb[0] >> 24, 0u) << c.asked;
      EXPECT_EQ(image.argb.back() >> 24, 0u) << c.asked;
      EXPECT_EQ(middle >> 24, 0xFFu) << c.asked;
    } else {
      EXPECT_GT(middle >> 24, 0x80u);
      EXPECT_LT(middle >> 24, 0xFFu);
    }
  }
  EXPECT_TRUE(EmblemImage(0).argb.empty());
}

}  // namespace
}  // namespace tandrel
