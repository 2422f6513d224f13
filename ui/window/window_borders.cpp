/*
 * Fits each window's outer rectangle to the borders the current frame look gives its style, one
 * window at a time, so a move that fails leaves that window as it was and the loop goes on to the
 * next.
 */
#include "ui/window/window_borders.h"

#include "base/error.h"
#include "ui/window/frame_look.h"
#include "ui/window/layer_state.h"

namespace tandrel {

void PlatformRecomputeBorders() {
  LayerState& layer = WindowLayer();
  if (!layer.backend) return;
  for (PlatformWindow* w : layer.windows) {
    FrameBorders borders = CurrentFrameLook().Borders(w->style);
    if (borders != w->borders) {
      Rect content = w->ContentRect();
      Rect outer{content.left - borders.left, content.top - borders.top, content.right + borders.right,
                 content.bottom + borders.bottom};
      try {
        // The backend goes first: if it throws, neither the rectangle nor the borders are written,
        // so the two still match.
        Backend().SetWindowRect(w->backendId, outer);
        w->windowRect = outer;
        w->borders = borders;
      } catch (const SError&) {
        // Not moved: it keeps the borders it is drawn with.
      }
    }
    if (w->visible) {
      PlatformInvalidateFrame(w, {0, 0, w->Width(), w->Height()});
      PlatformInvalidateAll(w);
    }
  }
}

}  // namespace tandrel
