/*
 * Checks the status light's painting at three levels: the colour of one pixel, where the image
 * lands in its frame, and when the window repaints. The first two tests draw a light straight onto
 * an off-screen canvas and read pixels back, the first against a separate calculation of the tint.
 * The last goes through the main window and counts what reaches the screen.
 */
#include "app/status_light.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/main_window.h"
#include "tests/app/main_window_screen.h"
#include "ui/draw/canvas.h"
#include "ui/look/builtin_appearance_data.h"
#include "ui/look/part_image.h"

namespace tandrel {
namespace {

// The lamp's colour for one palette colour under a tint, worked out channel by
// channel: scaled by twice the tint, each excess over 255 split in halves onto the
// two other channels, the sums clamped.
uint32_t Tinted(uint32_t colour, uint32_t tint) {
  int32_t scaled[3], out[3];
  for (int c = 0; c < 3; ++c) {
    int32_t own = static_cast<int32_t>(colour >> (16 - 8 * c) & 0xFF);
    int32_t by = static_cast<int32_t>(tint >> (16 - 8 * c) & 0xFF);
    // Doubling makes a tint near 0x7F leave the palette colour almost as it is: 255 becomes 254.
    // With 0xDD, 255 becomes 442.
    scaled[c] = own * 2 * by / 255;
  }
  for (int c = 0; c < 3; ++c) {
    // Spill is taken from the unclamped values, so all three must be scaled first. For 442 the
    // excess is 187, and 93 goes to each other channel.
    out[c] = std::min(scaled[c], 255);
    for (int other = 0; other < 3; ++other)
      if (other != c && scaled[other] > 255) out[c] += (scaled[other] - 255) / 2;
    out[c] = std::min(out[c], 255);
  }
  return static_cast<uint32_t>(out[0] << 16 | out[1] << 8 | out[2]);
}

TEST(StatusLight, CentrePixelOfEachStateFollowsTheTintRule) {
  const PartImage image = ReadPartImage(BuiltinStatusLightImage, BuiltinStatusLightImageSize, 0);
  ASSERT_EQ(image.AlphaAt(8, 8), 255) << "the centre is opaque, so the canvas holds the tinted colour itself";
  const uint32_t palette = image.ColourAt(8, 8);
  // States 0 and 9 expect the same grey as state 1.
  struct Case {
    uint8_t state;
    uint32_t tint;
  } cases[] = {{1, 0x7F7F7F}, {2, 0xDD0000}, {3, 0xFF7F00}, {4, 0x00AA00}, {5, 0x0000DD},
               {6, 0x909090}, {7, 0xDD0000}, {8, 0xFF7F00}, {0, 0x7F7F7F}, {9, 0x7F7F7F}};
  for (const Case& c : cases) {
    // The cast makes the trace print a number; a uint8_t would print as a character.
    SCOPED_TRACE(static_cast<int>(c.state));
    StatusLight light;
    light.frame = {0, 0, 16, 16};
    light.SetState(c.state);
    OwnedCanvas canvas = CanvasCreate(16, 16);
    light.Draw(*canvas, light.frame, 0);
    EXPECT_EQ(CanvasPixelAt(canvas.get(), 8, 8) & 0xFFFFFF, Tinted(palette, c.tint));
  }
  // The three states the voice path shows: grey, red, green.
  EXPECT_EQ(Tinted(0xFFFFFF, 0xDD0000), 0xFF5D5Du) << "red's excess goes half to green and half to blue";
}

TEST(StatusLight, BuiltInImageIsCentredByTheIntegerRule) {
  OwnedCanvas plain = CanvasCreate(16, 16);
  StatusLight light;
  light.frame = {0, 0, 16, 16};
  light.Draw(*plain, light.frame, 0);
  struct Case {
    Rect frame;
    // The offset is half the spare room, truncated toward zero: (21 - 16) / 2 = 2. A frame 11 wide
    // gives -5 / 2 = -2, so from -5 the corner lands at -7, not -8.
    int32_t left, top;  // where the image's corner lands
  } cases[] = {{{0, 0, 21, 19}, 2, 1}, {{3, 4, 20, 21}, 3, 4}, {{-5, -5, 6, 6}, -7, -7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    OwnedCanvas canvas = CanvasCreate(32, 32);
    light.frame = c.frame;
    light.Draw(*canvas, c.frame, 0);
    for (int32_t y = 0; y < 16; ++y)
      for (int32_t x = 0; x < 16; ++x) {
        const int32_t cx = x + c.left, cy = y + c.top;
        // Pixels left of or above the canvas cannot be read back.
        if (cx < 0 || cy < 0) continue;
        ASSERT_EQ(CanvasPixelAt(canvas.get(), cx, cy), CanvasPixelAt(plain.get(), x, y)) << x << "," << y;
      }
  }
}

TEST(StatusLight, RepaintsOnlyWhenTheStateChanges) {
  Application app;
  testing::MainWindowScreen screen(app);
  ShowMainWindow(app);
  screen.screen.Settle();
  StatusLight& light = *screen.Main().light;
  EXPECT_EQ(light.State(), 1);
  EXPECT_EQ(light.frame, (Rect{353, 12, 369, 28}));
  // Drops the copies made by the first painting, which would otherwise hide whether setting state
  // 1 again repaints.
  screen.screen.ClearCopies();
  SetStatusLight(app, 1);
  screen.screen.Settle();
  EXPECT_TRUE(screen.screen.Copies().empty());
  SetStatusLight(app, 4);
  screen.screen.Settle();
  ASSERT_FALSE(screen.screen.Copies().empty());
  EXPECT_EQ(light.State(), 4);
  screen.screen.ClearCopies();
  SetStatusLight(app, 4);
  screen.screen.Settle();
  EXPECT_TRUE(screen.screen.Copies().empty());
}

}  // namespace
}  // namespace tandrel
