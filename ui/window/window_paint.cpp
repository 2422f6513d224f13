// Painting: the frame strips that meet the update rectangle are drawn through the
// frame look into a scratch canvas kept between paints and copied to the window;
// the part inside the content becomes the pending rectangle the views draw.
#include <algorithm>

#include "base/error.h"
#include "net/random_pool.h"
#include "ui/draw/canvas.h"
#include "ui/window/frame_look.h"
#include "ui/window/layer_state.h"

namespace tandrel {

namespace {

OwnedCanvas& Scratch() {
  static OwnedCanvas scratch;
  return scratch;
}

FrameState StateOf(const PlatformWindow& w) {
  FrameState state;
  state.window = {0, 0, w.Width(), w.Height()};
  state.style = w.style;
  state.focused = w.status == PlatformStatusFocused;
  state.highlightedPart = w.highlightedPart;
  state.borders = w.borders;
  state.title = &w.title;
  return state;
}

// The scratch canvas, at least that large, with its origin at the window's top-left
// as seen from the part and clipped to the part.
Canvas* ScratchFor(const Rect& part) {
  OwnedCanvas& scratch = Scratch();
  int32_t width = RectWidth(part), height = RectHeight(part);
  if (!scratch || scratch->width < width || scratch->height < height) {
    int32_t w = std::max(width, scratch ? scratch->width : 0);
    int32_t h = std::max(height, scratch ? scratch->height : 0);
    scratch.reset();
    scratch = CanvasCreate(w, h);
  }
  Canvas* canvas = scratch.get();
  CanvasSetOrigin(canvas, -part.left, -part.top);
  CanvasSetClip(canvas, part);
  return canvas;
}

void CopyOut(const PlatformWindow& w, const Canvas& canvas, Point at, int32_t width, int32_t height) {
  Backend().CopyPixels(w.backendId, at, canvas.pixels, width, height, canvas.rowBytes / 4);
}

void PaintFramePart(PlatformWindow& w, const Rect& part, bool growBox) {
  Canvas* canvas;
  try {
    canvas = ScratchFor(part);
  } catch (const SError&) {
    return;  // a strip the scratch cannot grow for is skipped
  }
  FrameState state = StateOf(w);
  if (growBox)
    CurrentFrameLook().DrawGrowBox(*canvas, FramePartRect(w, PartGrowBox), state);
  else
    CurrentFrameLook().DrawFrame(*canvas, state);
  CopyOut(w, *canvas, {part.left, part.top}, RectWidth(part), RectHeight(part));
}

}  // namespace

namespace {

// The four border strips: top (with the title bar), bottom, left, right.
void PaintStrips(PlatformWindow& w, const Rect& update) {
  int32_t width = w.Width(), height = w.Height();
  const FrameBorders& b = w.borders;
  const Rect strips[] = {
      {0, 0, width, b.top},
      {0, height - b.bottom, width, height},
      {0, b.top, b.left, height - b.bottom},
      {width - b.right, b.top, width, height - b.bottom},
  };
  for (const Rect& strip : strips) {
    Rect part = RectIntersect(strip, update);
    if (!RectIsEmpty(part)) PaintFramePart(w, part, false);
  }
}

}  // namespace

void ReleasePaintScratch() { Scratch().reset(); }

void PaintFrameNow(PlatformWindow& w) {
  if (w.visible) PaintStrips(w, {0, 0, w.Width(), w.Height()});
}

void PaintWindow(PlatformWindow& w) {
  Rect update = w.update;
  w.update = {};
  uint32_t corners = static_cast<uint32_t>(update.right + update.bottom);
  StirRandom((static_cast<uint32_t>(update.left + update.top) << 16) | corners, corners);
  int32_t width = w.Width(), height = w.Height();
  const FrameBorders& b = w.borders;
  PaintStrips(w, update);
  Rect contentArea{b.left, b.top, width - b.right, height - b.bottom};
  Rect content = RectIntersect(update, contentArea);
  if (RectIsEmpty(content)) return;
  if (w.style & WindowResizable) {
    Rect grow = RectIntersect(FramePartRect(w, PartGrowBox), content);
    if (!RectIsEmpty(grow)) PaintFramePart(w, grow, true);
  }
  w.pending = RectUnion(w.hasPending ? w.pending : Rect{}, RectOffset(content, -b.left, -b.top));
  w.hasPending = true;
  ViewEvent paint;
  paint.kind = EventPaint;
  DispatchWindowEvent(&w, paint);
}

void PlatformBlit(PlatformWindow* window, Point at, Canvas& canvas) {
  PlatformWindow& w = LivePlatformWindows().Checked(window);
  CanvasChecked(&canvas);
  const FrameBorders& b = w.borders;
  Rect content{0, 0, RectWidth(w.ContentRect()), RectHeight(w.ContentRect())};
  Rect dest{at.x, at.y, at.x + canvas.width, at.y + canvas.height};
  Rect shown = RectIntersect(dest, content);
  if (RectIsEmpty(shown)) return;
  if (w.style & WindowResizable) {
    Rect grow = FramePartRect(w, PartGrowBox);
    Rect destInWindow = RectOffset(dest, b.left, b.top);
    if (RectIntersects(grow, destInWindow)) {
      // The grow box sits over the content, so it goes into the views' pixels.
      Point origin = CanvasGetOrigin(&canvas);
      Rect clip = CanvasGetClip(&canvas);
      CanvasSetOrigin(&canvas, -destInWindow.left, -destInWindow.top);
      CanvasSetClip(&canvas, destInWindow);
      CurrentFrameLook().DrawGrowBox(canvas, grow, StateOf(w));
      CanvasSetOrigin(&canvas, origin.x, origin.y);
      CanvasSetClip(&canvas, clip);
    }
  }
  const uint32_t* first = canvas.pixels + size_t(shown.top - dest.top) * (canvas.rowBytes / 4) + (shown.left - dest.left);
  Backend().CopyPixels(w.backendId, {shown.left + b.left, shown.top + b.top}, first, RectWidth(shown),
                       RectHeight(shown), canvas.rowBytes / 4);
}

}  // namespace tandrel
