// How window frames look and where their parts lie. The appearance layer installs its
// own look; until then, and for appearances without a frame, the plain built-in look
// gives the standard geometry and draws flat, calm colours.
#pragma once

#include <cstdint>
#include <string>

#include "ui/draw/geometry.h"
#include "ui/window/platform_window.h"

namespace tandrel {

struct Canvas;

// What a frame drawing needs to know; rectangles in window coordinates.
struct FrameState {
  Rect window;          // (0, 0, width, height)
  uint32_t style = 0;
  bool focused = false;  // drawn with the focused look (status 4)
  int highlightedPart = PartNone;
  FrameBorders borders;
  const std::string* title = nullptr;  // Windows-1252
};

class FrameLook {
 public:
  virtual ~FrameLook() = default;
  virtual FrameBorders Borders(uint32_t style) const;
  // The part's rectangle for a window rectangle, empty when the style lacks it.
  virtual Rect PartRect(int part, const Rect& window, uint32_t style) const;
  // Draws the whole frame (everything outside the content); the canvas's origin is
  // the window's top-left and its clip the part being painted, so the look may draw
  // more than is asked and only the clipped part is touched.
  virtual void DrawFrame(Canvas& canvas, const FrameState& state) const = 0;
  // Draws the grow box of a resizable window over the content.
  virtual void DrawGrowBox(Canvas& canvas, const Rect& box, const FrameState& state) const = 0;
};

// The standard geometry: borders 6, 22, 6, 6 (thin frame 4 on every side).
FrameBorders DefaultFrameBorders(uint32_t style);
Rect DefaultFramePartRect(int part, const Rect& window, uint32_t style);

const FrameLook& CurrentFrameLook();
// Installs a look (borrowed); null puts back the built-in look.
void SetFrameLook(const FrameLook* look);
const FrameLook& PlainFrameLook();

}  // namespace tandrel
