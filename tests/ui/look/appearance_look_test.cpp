/*
 * Drives windows on an in-memory screen and checks that a new appearance changes their borders,
 * frame pixels and background. Both tests make their windows first and install the appearance
 * afterwards, so what they exercise is the update of windows that already exist. The fixture hooks
 * the look up in its constructor and undoes this in its destructor, because the appearance and its
 * hooks are set through free functions and would outlast a test.
 */
#include "ui/look/appearance_look.h"

#include <gtest/gtest.h>

#include "tests/ui/look/appearance_builder.h"
#include "tests/ui/screen_fixture.h"
#include "ui/look/appearance.h"
#include "ui/look/colour_scheme.h"
#include "ui/window/window_life.h"

namespace tandrel {
namespace {

using look_test::AppearanceBytes;
using look_test::Bytes;
using look_test::FileSpec;
using look_test::PartBytes;
using look_test::PartSpec;
using look_test::PartsSection;

class AppearanceLookTest : public testing::ScreenTest {
 protected:
  AppearanceLookTest() { InstallAppearanceLook(); }
  ~AppearanceLookTest() override {
    // The appearance is cleared while the changed handler is still set; the handler, the painter
    // and the frame look are taken away after that.
    SetAppearance(MemBlock(), 0);
    SetAppearanceChangedHandler(nullptr);
    SetBackgroundPainter(nullptr);
    SetFrameLook(nullptr);
  }
  static void Install(const Bytes& file) { SetAppearance(MemBlockDuplicate(file.data(), file.size()), file.size()); }
};

// A frame image whose margins (the border widths) are far from the default.
Bytes WideFrameAppearance() {
  PartSpec frame;
  frame.width = frame.height = 40;
  frame.palette = {0x2A4A6A};
  frame.insets[0] = frame.insets[1] = frame.insets[2] = frame.insets[3] = 12;
  frame.margins[0] = 3;   // left
  frame.margins[1] = 30;  // top
  frame.margins[2] = 9;   // right
  frame.margins[3] = 5;   // bottom
  FileSpec spec;
  spec.parts = PartsSection({{204, PartBytes(frame)}, {205, PartBytes(frame)}});
  return AppearanceBytes(spec);
}

TEST_F(AppearanceLookTest, NewBordersMoveTheWindowsAroundTheirContent) {
  Window* first = MakeWindow({200, 150, 500, 350});
  Window* second = MakeWindow({600, 300, 800, 420}, WindowCloseBox | 0x10);
  Rect content1 = PlatformGetFrame(first->platform), content2 = PlatformGetFrame(second->platform);
  Install(WideFrameAppearance());
  // The window grows outwards by the new margins: a content edge at left 200 puts the window's
  // left edge at 197, and a content top of 150 puts its top at 120.
  for (auto [w, content] : {std::pair{first, content1}, std::pair{second, content2}}) {
    EXPECT_EQ(w->platform->borders, (FrameBorders{3, 30, 9, 5}));
    EXPECT_EQ(PlatformGetFrame(w->platform), content) << "the content keeps its place and size";
    EXPECT_EQ(w->platform->windowRect, (Rect{content.left - 3, content.top - 30, content.right + 9, content.bottom + 5}));
    const MemoryScreen::MemoryWindow* shown = screen.Find(Id(w));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->rect, w->platform->windowRect) << "the screen's window moved with it";
  }
  screen.Settle();
  // Column 1 lies in the 3 pixel left border and row 60 is below the 30 pixel top one.
  EXPECT_EQ(screen.PixelAt(Id(first), 1, 60), 0x2A4A6Au) << "the frame is the appearance's image";

  SetAppearance(MemBlock(), 0);
  EXPECT_EQ(first->platform->borders, (FrameBorders{6, 22, 6, 6}));
  EXPECT_EQ(PlatformGetFrame(first->platform), content1);
}

TEST_F(AppearanceLookTest, FramesAndBackgroundsTakeTheSchemesColours) {
  Window* w = MakeWindow({100, 100, 400, 260});
  size_t length = 0;
  MemBlock scheme = BuildSchemeAppearance(9, &length);
  SetAppearance(std::move(scheme), length);
  screen.Settle();
  bool focused = w->platform->status == PlatformStatusFocused;
  // The ramp has 18 entries, one per row from window row 2: 86 to 103 with focus, 61 to 78
  // without.
  uint32_t ramp = focused ? 86 : 61;
  for (int32_t row = 0; row < 18; ++row)
    ASSERT_EQ(screen.PixelAt(Id(w), 150, 2 + row), LookColour(ramp + row)) << "title bar row " << row;
  EXPECT_EQ(screen.PixelAt(Id(w), 0, 100), LookColour(focused ? 84 : 59)) << "the outline";
  // The default left and top borders, 6 and 22, turn the content point (150, 80) into window
  // coordinates.
  EXPECT_EQ(screen.PixelAt(Id(w), 6 + 150, 22 + 80), 0x333333u) << "the background element, scheme 9's entry 2";
}

}  // namespace
}  // namespace tandrel
