/*
 * Draws the built-in window frame and holds the standard geometry and the choice of look. Part
 * rectangles are computed from the window rectangle and style bits alone; the drawing asks for
 * them through the virtual PartRect, so its boxes are painted where that method places them.
 * CurrentFrameLook returns the installed look, or the built-in one when none is set. The borders
 * and the content rectangle repeat the same numbers and have to change together.
 */
#include "ui/window/frame_look.h"

#include <algorithm>

#include "ui/draw/canvas.h"
#include "ui/draw/font_registry.h"
#include "ui/draw/text_drawing.h"

namespace tandrel {

namespace {

bool IsThin(uint32_t style) { return (style & WindowFrameKindMask) == WindowThinFrame; }

// Flat and calm: a slate title bar for the window with the focus, a light grey one
// for the others; boxes drawn as simple marks.
constexpr Colour FocusedFrame = 0x00506A82;
constexpr Colour IdleFrame = 0x00C9CFD6;
constexpr Colour FocusedMark = 0x00F4F6F8;
constexpr Colour IdleMark = 0x00606A74;
constexpr Colour Highlight = 0x00344A5E;
constexpr Colour IdleHighlight = 0x00A9B1BA;
constexpr Colour EdgeLine = 0x003A4652;
constexpr Colour GrowMark = 0x008A939C;

class BuiltInLook final : public FrameLook {
 public:
  // Paints from back to front: base colour over the whole window, edge line, title, then each box
  // with its highlight beneath its mark. A thin frame is finished after the edge line.
  void DrawFrame(Canvas& canvas, const FrameState& state) const override {
    Canvas* c = &canvas;
    const Rect& w = state.window;
    CanvasSetColour(c, state.focused ? FocusedFrame : IdleFrame);
    CanvasFillRect(c, w);
    CanvasSetColour(c, EdgeLine);
    CanvasFrameRect(c, w, 1);
    if (IsThin(state.style)) return;
    Colour mark = state.focused ? FocusedMark : IdleMark;
    DrawTitle(c, state, mark);
    for (int part : {PartCloseBox, PartMenuBox, PartZoomBox, PartMinimiseBox}) {
      Rect box = PartRect(part, w, state.style);
      // A box the style lacks comes back as an empty rectangle; without this test its mark would
      // be drawn around (0, 0).
      if (RectIsEmpty(box)) continue;
      if (state.highlightedPart == part) {
        CanvasSetColour(c, state.focused ? Highlight : IdleHighlight);
        CanvasFillRect(c, {box.left + 1, box.top + 3, box.right - 1, box.bottom - 3});
      }
      DrawMark(c, part, box, mark);
    }
  }

  void DrawGrowBox(Canvas& canvas, const Rect& box, const FrameState&) const override {
    Canvas* c = &canvas;
    // Three short diagonals in the corner, over whatever the content shows.
    for (int i = 0; i < 3; ++i) {
      // Insets of 4, 8 and 12 make each diagonal longer than the one before, moving away from the
      // corner.
      int32_t inset = 4 + i * 4;
      CanvasSetColour(c, GrowMark);
      CanvasLine(c, box.right - inset, box.bottom - 1, box.right - 1, box.bottom - inset, 1);
    }
  }

 private:
  // Centred in the title bar between the boxes, shortened with an ellipsis when it
  // does not fit.
  void DrawTitle(Canvas* c, const FrameState& state, Colour colour) const {
    if (!state.title || state.title->empty()) return;
    const Rect& w = state.window;
    int32_t left = w.left + 6, right = w.right - 6;
    for (int part : {PartCloseBox, PartMenuBox}) {
      Rect box = PartRect(part, w, state.style);
      if (!RectIsEmpty(box)) left = std::max(left, box.right + 4);
    }
    // The empty test matters here: a missing box has left 0, which would pull the right limit down
    // to -4.
    for (int part : {PartZoomBox, PartMinimiseBox}) {
      Rect box = PartRect(part, w, state.style);
      if (!RectIsEmpty(box)) right = std::min(right, box.left - 4);
    }
    // Centred on the whole bar when that leaves the boxes clear, else in the room left.
    int32_t inset = std::max(left - w.left, w.right - right);
    // Taking the larger inset on both sides keeps the bar centred. With all four boxes and a width
    // of 300, left is 66 and right 257, so the inset is 66 and the bar runs from 66 to 234. At a
    // width of 160 that would leave 66 to 94, under 40 pixels, so the title takes the uncentred
    // room from 66 to 117.
    Rect bar{w.left + inset, w.top, w.right - inset, w.top + state.borders.top};
    if (RectWidth(bar) < 40) bar = {left, w.top, right, w.top + state.borders.top};
    // In a very narrow window the left limit passes the right one, and no title is drawn.
    if (RectIsEmpty(bar)) return;
    CanvasSetColour(c, colour);
    const auto* text = reinterpret_cast<const uint8_t*>(state.title->data());
    DrawTextTruncated(c, FontIdTitle, bar, text, state.title->size(), TextAlignCentre | TextAlignMiddle);
  }

  static void DrawMark(Canvas* c, int part, const Rect& box, Colour colour) {
    int32_t cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
    CanvasSetColour(c, colour);
    switch (part) {
      case PartCloseBox:
        CanvasLine(c, cx - 4, cy - 4, cx + 5, cy + 5, 1);
        CanvasLine(c, cx + 4, cy - 4, cx - 5, cy + 5, 1);
        break;
      case PartZoomBox: CanvasFrameRect(c, {cx - 4, cy - 4, cx + 5, cy + 5}, 1); break;
      case PartMinimiseBox: CanvasHLine(c, cx - 4, cy + 3, cx + 5, colour); break;
      case PartMenuBox:
        for (int row = -3; row <= 3; row += 3) CanvasHLine(c, box.left + 8, cy + row, box.right - 8, colour);
        break;
      default: break;
    }
  }
};

// Returns the pointer by reference so that SetFrameLook can assign through it. The look is not
// owned and must stay valid until another is set.
const FrameLook*& Installed() {
  static const FrameLook* look = nullptr;
  return look;
}

}  // namespace

FrameBorders DefaultFrameBorders(uint32_t style) {
  if (IsThin(style)) return {4, 4, 4, 4};
  return {6, 22, 6, 6};
}

// Parts on the right and bottom are measured from the far edges, so they follow a resize.
// Rectangles can overlap: in a window 300 wide the grow box spans 279 to 296 and the content ends
// at 294, so code that tests a point against them has to choose an order.
Rect DefaultFramePartRect(int part, const Rect& w, uint32_t style) {
  const int32_t l = w.left, t = w.top, r = w.right, b = w.bottom;
  if (IsThin(style)) {
    if (part == PartContent) return {l + 4, t + 4, r - 4, b - 4};
    return {};
  }
  switch (part) {
    case PartContent: return {l + 6, t + 22, r - 6, b - 6};
    case PartResizeCorner: return (style & WindowResizable) ? Rect{r - 21, b - 21, r, b} : Rect{};
    case PartGrowBox: return (style & WindowResizable) ? Rect{r - 21, b - 21, r - 4, b - 4} : Rect{};
    case PartCloseBox: return (style & WindowCloseBox) ? Rect{l + 3, t, l + 19, t + 22} : Rect{};
    case PartMenuBox: return (style & WindowMenuBox) ? Rect{l + 23, t, l + 62, t + 22} : Rect{};
    case PartZoomBox: return (style & WindowZoomBox) ? Rect{r - 39, t, r - 21, t + 22} : Rect{};
    // The bit works the other way round from its neighbours: the box is there unless the style
    // forbids it.
    case PartMinimiseBox: return (style & WindowNoMinimise) ? Rect{} : Rect{r - 21, t, r - 2, t + 22};
    default: return {};
  }
}

FrameBorders FrameLook::Borders(uint32_t style) const { return DefaultFrameBorders(style); }

Rect FrameLook::PartRect(int part, const Rect& window, uint32_t style) const {
  return DefaultFramePartRect(part, window, style);
}

const FrameLook& PlainFrameLook() {
  static const BuiltInLook look;
  return look;
}

const FrameLook& CurrentFrameLook() { return Installed() ? *Installed() : PlainFrameLook(); }

void SetFrameLook(const FrameLook* look) { Installed() = look; }

}  // namespace tandrel
