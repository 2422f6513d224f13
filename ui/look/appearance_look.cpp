/*
 * Connects the window layer to the appearance: requests for frame geometry and drawing are passed
 * on to the appearance functions, and background elements to FillElement. InstallAppearanceLook
 * registers the hooks and then recomputes the borders.
 */
#include "ui/look/appearance_look.h"

#include "ui/look/appearance.h"
#include "ui/look/frame_drawing.h"
#include "ui/look/part_drawing.h"
#include "ui/window/window_borders.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

const AppearanceFrameLook& Look() {
  // Static because SetFrameLook is given its address, which must outlive the installing call.
  static const AppearanceFrameLook look;
  return look;
}

void PaintElement(Canvas& canvas, const Rect& rect, uint32_t element) { FillElement(canvas, rect, element); }

}  // namespace

FrameBorders AppearanceFrameLook::Borders(uint32_t style) const {
  LookBorders b = AppearanceFrameBorders(style);
  return {b.left, b.top, b.right, b.bottom};
}

Rect AppearanceFrameLook::PartRect(int part, const Rect& window, uint32_t style) const {
  return AppearanceFramePartRect(part, window, style);
}

void AppearanceFrameLook::DrawFrame(Canvas& canvas, const FrameState& state) const {
  FrameDrawing frame;
  frame.window = state.window;
  frame.style = state.style;
  frame.focused = state.focused;
  frame.highlightedPart = state.highlightedPart;
  // The title's characters are borrowed, so the string must live until DrawWindowFrame returns.
  if (state.title) {
    frame.title = reinterpret_cast<const uint8_t*>(state.title->data());
    frame.titleLength = state.title->size();
  }
  DrawWindowFrame(canvas, frame);
}

void AppearanceFrameLook::DrawGrowBox(Canvas& canvas, const Rect& box, const FrameState& state) const {
  DrawGrowBoxAt(canvas, box, state.focused);
}

void InstallAppearanceLook() {
  SetFrameLook(&Look());
  SetBackgroundPainter(PaintElement);
  SetAppearanceChangedHandler(PlatformRecomputeBorders);
  // Runs last, so that the new look is already in place.
  PlatformRecomputeBorders();
}

}  // namespace tandrel
