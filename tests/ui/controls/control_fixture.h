// A window on the in-memory screen for control tests, with a look at the pixels of
// its content area.
#pragma once

#include "tests/ui/screen_fixture.h"
#include "ui/window/platform_window.h"

namespace tandrel::testing {

class ControlTest : public ScreenTest {
 protected:
  // A pixel of the window's content at content coordinates, after painting.
  uint32_t ContentPixel(Window* w, int32_t x, int32_t y) {
    Point content = At(w, 0, 0);
    return screen.PixelAt(Id(w), content.x - w->platform->windowRect.left + x,
                          content.y - w->platform->windowRect.top + y) & 0xFFFFFF;
  }
};

}  // namespace tandrel::testing
