// A window on the in-memory screen for control tests, with a look at the pixels of
// its content area and at what waits to be repainted.
#pragma once

#include "tests/ui/screen_fixture.h"
#include "ui/window/platform_window.h"

namespace tandrel::testing {

class ControlTest : public ScreenTest {
 protected:
  Point ContentOffset(Window* w) {
    Point content = At(w, 0, 0);
    return {content.x - w->platform->windowRect.left, content.y - w->platform->windowRect.top};
  }
  // A pixel of the window's content at content coordinates, after painting.
  uint32_t ContentPixel(Window* w, int32_t x, int32_t y) {
    Point o = ContentOffset(w);
    return screen.PixelAt(Id(w), o.x + x, o.y + y) & 0xFFFFFF;
  }
  // What waits to be repainted, in content coordinates; empty when nothing does.
  Rect PendingContent(Window* w) {
    Point o = ContentOffset(w);
    Rect update = w->platform->update;
    return RectIsEmpty(update) ? Rect{} : RectOffset(update, -o.x, -o.y);
  }
  // Views made in a shown window are drawn once the whole content is repainted.
  void Repaint(Window* w) {
    InvalidateWholeView(w->root.get());
    screen.Settle();
  }
};

}  // namespace tandrel::testing
