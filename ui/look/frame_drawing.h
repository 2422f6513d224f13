// Window frames drawn through the appearance: the border widths, the rectangles of
// the frame's parts (content, boxes, resize corner) and the drawing of the frame and
// the grow box. With a frame image in the parts section its margins are the borders
// and its boxes are placed by their own margins; otherwise the default frame (borders
// 6, 22, 6, 6, or 4 for the thin frame) is drawn in the plain colours.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/draw/canvas.h"
#include "ui/draw/geometry.h"

namespace tandrel {

// Style bits a frame looks at.
constexpr uint32_t FrameHasClose = 0x1;
constexpr uint32_t FrameHasZoom = 0x2;
constexpr uint32_t FrameHasWindowMenu = 0x4;
constexpr uint32_t FrameResizable = 0x8;
constexpr uint32_t FrameNoMinimise = 0x40;
constexpr uint32_t FrameKindMask = 0x07C00000;
constexpr uint32_t FrameKindThin = 0x02800000;

// The frame parts, numbered as the window layer hit-tests them.
enum FramePartNumber : int {
  FramePartNone = 0,
  FramePartContent = 1,
  FramePartFrame = 2,
  FramePartResize = 3,
  FramePartGrow = 4,
  FramePartClose = 5,
  FramePartWindowMenu = 6,
  FramePartZoom = 8,
  FramePartMinimise = 9,
};

struct LookBorders {
  uint8_t left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const LookBorders&, const LookBorders&) = default;
};

inline bool FrameIsThin(uint32_t style) { return (style & FrameKindMask) == FrameKindThin; }

LookBorders AppearanceFrameBorders(uint32_t style);

// The part's rectangle for a window rectangle, empty when the window has no such part.
Rect AppearanceFramePartRect(int part, const Rect& window, uint32_t style);

// The part under a point of the window, in the order resize corner, content, close,
// window menu, zoom, minimise; the frame for any other point inside, none outside.
int AppearanceFrameHitTest(const Rect& window, uint32_t style, Point point);

struct FrameDrawing {
  Rect window;  // (0, 0, width, height) in the canvas's origin coordinates
  uint32_t style = 0;
  bool focused = false;
  int highlightedPart = FramePartNone;  // a box shown pressed
  const uint8_t* title = nullptr;       // Windows-1252
  size_t titleLength = 0;
};

// Draws everything outside the content; the canvas's clip decides what is touched.
void DrawWindowFrame(Canvas& canvas, const FrameDrawing& frame);
// The grow box of a resizable window, over the content at its part rectangle.
void DrawGrowBox(Canvas& canvas, const FrameDrawing& frame);
// The same at a given rectangle: its image or grip at the bottom-right corner.
void DrawGrowBoxAt(Canvas& canvas, const Rect& box, bool focused);

}  // namespace tandrel
