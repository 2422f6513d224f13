/*
 * Works out where the parts of a window frame stand, draws the frame and tells which part a point
 * hits. The shared question is whether the appearance has an image in the frame's slot: if so,
 * borders and boxes follow image margins, otherwise fixed numbers and colour table entries.
 * AppearanceFramePartRect serves hit testing, the title's limits and the grow box alike, so a
 * change there moves all three. Drawing runs from the frame through the boxes to the title,
 * because each lies over the one before. Nothing is kept between calls; the images are looked up
 * afresh.
 */
#include "ui/look/frame_drawing.h"

#include <algorithm>

#include "ui/draw/text_drawing.h"
#include "ui/draw/text_layout.h"
#include "ui/look/appearance.h"
#include "ui/look/builtin_appearance_data.h"
#include "ui/look/part_drawing.h"

namespace tandrel {

namespace {

constexpr uint32_t SlotFrame = 204;      // not focused, focused
constexpr uint32_t SlotThinFrame = 232;  // not focused, focused
constexpr uint32_t SlotGrowBox = 227;    // not focused, focused
constexpr uint32_t TitleFont = 2;

// Colour groups of the plain frame: outer highlight, inner highlight, face, inner
// shadow, outer shadow, outline, title text; and the title bar's 18 rows.
constexpr uint32_t FrameIdle = 54;
constexpr uint32_t FrameFocused = 79;
// Each group is seven colours followed by its ramp: 54 + 7 = 61 and 79 + 7 = 86. The 18 ramp
// entries from 61 end at 78, just before the focused group.
constexpr uint32_t RampIdle = 61;
constexpr uint32_t RampFocused = 86;
constexpr int32_t RampRows = 18;
// Height of the title's band when a frame image gives no top border.
constexpr int32_t TitleBar = 22;

struct BoxInfo {
  int part;
  // First of consecutive slots in that order: for the close box 207, 208, 209 and 210.
  uint32_t slot;  // not focused, focused, pressed, absent
  uint32_t styleBit;
  bool present;  // the style has the box (minimise: the bit is clear)
  BuiltinRoleImageId image;
};

// The default case takes any other number for the window menu, so callers pass only the four box
// parts.
BoxInfo Box(int part, uint32_t style) {
  switch (part) {
    case FramePartClose: return {part, 207, FrameHasClose, (style & FrameHasClose) != 0, RoleCloseBox};
    case FramePartMinimise: return {part, 212, FrameNoMinimise, (style & FrameNoMinimise) == 0, RoleMinimiseBox};
    case FramePartZoom: return {part, 217, FrameHasZoom, (style & FrameHasZoom) != 0, RoleZoomBox};
    default: return {FramePartWindowMenu, 222, FrameHasWindowMenu, (style & FrameHasWindowMenu) != 0, RoleWindowMenuBox};
  }
}

constexpr int BoxParts[] = {FramePartClose, FramePartWindowMenu, FramePartZoom, FramePartMinimise};

PartImage FrameImage(uint32_t style, bool focused) {
  return AppearancePart((FrameIsThin(style) ? SlotThinFrame : SlotFrame) + (focused ? 1 : 0));
}

// Looks only at the unfocused slot, as AppearanceFrameBorders does, so the geometry does not shift
// when the focus changes.
bool HasFrameImage(uint32_t style) {
  return static_cast<bool>(AppearancePart(FrameIsThin(style) ? SlotThinFrame : SlotFrame));
}

// A box image placed by its margins: from the left edge when its right margin is 0,
// else its right margin plus its width from the right edge.
Rect PlaceBox(const Rect& window, const PartImage& image) {
  int32_t width = static_cast<int32_t>(image.width), height = static_cast<int32_t>(image.height);
  // With a window right edge of 300, a right margin of 4 and a width of 14, the box starts at 300
  // - 18 = 282 and follows that edge when the window is resized.
  int32_t x = image.marginRight == 0 ? window.left + image.marginLeft : window.right - (image.marginRight + width);
  int32_t y = window.top + image.marginTop;
  return {x, y, x + width, y + height};
}

// The plain frame's built-in box images: where each stands.
Rect PlainBoxImageRect(int part, const Rect& window) {
  // These lie inside the larger rectangles of AppearanceFramePartRect and must move with them: the
  // close image covers 5 to 19 across, its hit area 3 to 19. The 14 rows start at 4 to sit in the
  // middle of a 22-pixel bar.
  switch (part) {
    case FramePartClose: return {window.left + 5, window.top + 4, window.left + 19, window.top + 18};
    case FramePartWindowMenu: return {window.left + 27, window.top + 4, window.left + 59, window.top + 18};
    case FramePartZoom: return {window.right - 37, window.top + 4, window.right - 23, window.top + 18};
    default: return {window.right - 19, window.top + 4, window.right - 5, window.top + 18};
  }
}

uint32_t EntryColour(uint32_t entry) { return ColourOf(entry) & 0xFFFFFF; }

// Leaves the canvas's colour changed; DrawWindowFrame puts the caller's colour back at the end.
void FillEntry(Canvas& canvas, const Rect& rect, uint32_t entry) {
  CanvasSetColour(&canvas, EntryColour(entry));
  CanvasFillRect(&canvas, rect);
}

// Light on the top and left, shadow on the bottom and right.
void Bevel(Canvas& canvas, const Rect& r, uint32_t light, uint32_t shadow) {
  CanvasHLine(&canvas, r.left, r.top, r.right - 1, EntryColour(light));
  CanvasVLine(&canvas, r.left, r.top, r.bottom - 1, EntryColour(light));
  // The shadow is drawn last and over the full length, so it owns the top-right and bottom-left
  // corners that both colours could claim.
  CanvasHLine(&canvas, r.left, r.bottom - 1, r.right, EntryColour(shadow));
  CanvasVLine(&canvas, r.right - 1, r.top, r.bottom, EntryColour(shadow));
}

// Negative amounts grow the rectangle, which is how the ring around the content is made.
Rect Inset(const Rect& r, int32_t l, int32_t t, int32_t rr, int32_t b) { return {r.left + l, r.top + t, r.right - rr, r.bottom - b}; }

void DrawPlainFrame(Canvas& canvas, const FrameDrawing& frame, LookBorders borders) {
  uint32_t group = frame.focused ? FrameFocused : FrameIdle;
  const Rect& w = frame.window;
  Rect content = Inset(w, borders.left, borders.top, borders.right, borders.bottom);
  // Face first, then the rings from the outside in.
  Rect saved = CanvasGetClip(&canvas);
  // Four strips that do not overlap leave the content's pixels untouched; filling the whole window
  // would paint over them.
  FillEntry(canvas, Rect{w.left, w.top, w.right, content.top}, group + 2);
  FillEntry(canvas, Rect{w.left, content.bottom, w.right, w.bottom}, group + 2);
  FillEntry(canvas, Rect{w.left, content.top, content.left, content.bottom}, group + 2);
  FillEntry(canvas, Rect{content.right, content.top, w.right, content.bottom}, group + 2);
  CanvasSetColour(&canvas, EntryColour(group + 5));
  CanvasFrameRect(&canvas, w, 1);
  Bevel(canvas, Inset(w, 1, 1, 1, 1), group + 0, group + 4);
  // Around the content a recessed edge: shadow on the top and left.
  Bevel(canvas, Inset(content, -1, -1, -1, -1), group + 3, group + 1);
  if (!FrameIsThin(frame.style)) {
    uint32_t ramp = frame.focused ? RampFocused : RampIdle;
    // The rows cover 2 to 19 below the window's top, between the outer bevel at 1 and the recessed
    // edge at 21; row 20 stays face. More rows would run into that edge.
    for (int32_t row = 0; row < RampRows; ++row)
      CanvasHLine(&canvas, w.left + 2, w.top + 2 + row, w.right - 2, EntryColour(ramp + static_cast<uint32_t>(row)));
  }
  CanvasSetClip(&canvas, saved);
}

void DrawPlainBoxes(Canvas& canvas, const FrameDrawing& frame) {
  if (FrameIsThin(frame.style)) return;
  for (int part : BoxParts) {
    BoxInfo box = Box(part, frame.style);
    if (!box.present) continue;
    Rect at = PlainBoxImageRect(part, frame.window);
    bool pressed = frame.highlightedPart == part;
    RoleShift shift;
    if (part == FramePartWindowMenu) {
      // This box changes with the focus only; being pressed does not alter it.
      if (frame.focused) shift.Add(154, 156).Add(155, 157).Add(146, 147);
    } else if (pressed) {
      // Roles 148 to 150 become 151 to 153. Pressed is tested before focus, and role 189 is left
      // in place, so its layer shows only in this state.
      shift.Add(148, 151, 3);
    } else if (!frame.focused) {
      // Calm grey discs while the window is in the background; no marks.
      shift.Add(148, 146).Add(149, 146).Add(150, 146).Add(189, 255);
    } else {
      // Role 255 is past the last one DrawRoleImage draws, so this leaves the layer out.
      shift.Add(189, 255);
    }
    DrawRoleImage(canvas, at.left, at.top, BuiltinRoleImages[box.image], shift);
  }
}

void DrawImageBoxes(Canvas& canvas, const FrameDrawing& frame) {
  for (int part : BoxParts) {
    BoxInfo box = Box(part, frame.style);
    // Absent wins over pressed, and pressed over focus. A box missing from the style still gets
    // its absent image, if there is one, so the appearance decides what stands in the gap.
    uint32_t slot = box.slot + (!box.present ? 3 : frame.highlightedPart == part ? 2 : frame.focused ? 1 : 0);
    PartImage image = AppearancePart(slot);
    // An appearance without a focused image shows the other one.
    if (!image && slot == box.slot + 1) image = AppearancePart(box.slot);
    // Each state's image is placed by its own margins, so the images of one box may differ in size
    // or position. A missing pressed or absent image draws nothing.
    if (image) {
      Rect at = PlaceBox(frame.window, image);
      DrawPartImage(canvas, at.left, at.top, image);
    }
  }
}

// The title, centred across the window but kept 2 pixels clear of the boxes, and
// centred vertically in the title bar (the top border).
void DrawTitle(Canvas& canvas, const FrameDrawing& frame, LookBorders borders, uint32_t colour) {
  if (!frame.title || frame.titleLength == 0 || FrameIsThin(frame.style)) return;
  const Rect& w = frame.window;
  int32_t leftBound = w.left + borders.left, rightBound = w.right - borders.right;
  // The window's middle decides which limit a box narrows, so the order of the boxes does not
  // matter. In a plain window 300 wide with all four, the window menu ends at 62 and sets the left
  // limit to 64; zoom starts at 261 and sets the right one to 259.
  int32_t middle = (w.left + w.right) / 2;
  for (int part : BoxParts) {
    Rect box = AppearanceFramePartRect(part, w, frame.style);
    if (RectIsEmpty(box)) continue;
    if (box.left < middle)
      leftBound = std::max(leftBound, box.right + 2);
    else
      rightBound = std::min(rightBound, box.left - 2);
  }
  if (rightBound <= leftBound) return;
  int32_t width = TextWidth(TitleFont, frame.title, frame.titleLength);
  int32_t left = w.left + (RectWidth(w) - width) / 2;
  // The right limit is applied first and the left one last, so a title too long for both starts at
  // the left limit and loses its end. Between 64 and 259, a 180-pixel title would be centred at 60
  // and moves to 64.
  if (left + width > rightBound) left = rightBound - width;
  if (left < leftBound) left = leftBound;
  Rect band{left, w.top, rightBound, w.top + (borders.top ? borders.top : TitleBar)};
  Rect saved = CanvasGetClip(&canvas);
  // Holds the text to the space between the boxes; the caller's clip is restored below.
  CanvasIntersectClip(&canvas, Rect{leftBound, w.top, rightBound, band.bottom});
  CanvasSetColour(&canvas, colour);
  DrawTextTruncated(&canvas, TitleFont, band, frame.title, frame.titleLength, TextAlignMiddle);
  CanvasSetClip(&canvas, saved);
}

}  // namespace

// Takes no focus argument: the unfocused image's margins hold for both states, so the content
// keeps its place.
LookBorders AppearanceFrameBorders(uint32_t style) {
  PartImage image = AppearancePart(FrameIsThin(style) ? SlotThinFrame : SlotFrame);
  if (image) return {image.marginLeft, image.marginTop, image.marginRight, image.marginBottom};
  if (FrameIsThin(style)) return {4, 4, 4, 4};
  return {6, 22, 6, 6};
}

Rect AppearanceFramePartRect(int part, const Rect& window, uint32_t style) {
  const Rect& w = window;
  LookBorders b = AppearanceFrameBorders(style);
  bool thin = FrameIsThin(style);
  switch (part) {
    case FramePartContent: return {w.left + b.left, w.top + b.top, w.right - b.right, w.bottom - b.bottom};
    case FramePartResize:
      if (thin || !(style & FrameResizable)) return {};
      // The resize corner reaches the window's edge, while the grow box below leaves out the outer
      // 4 pixels at the right and bottom, giving 17 x 17.
      return {w.right - 21, w.bottom - 21, w.right, w.bottom};
    case FramePartGrow:
      if (thin || !(style & FrameResizable)) return {};
      return {w.right - 21, w.bottom - 21, w.right - 4, w.bottom - 4};
    case FramePartClose:
    case FramePartWindowMenu:
    case FramePartZoom:
    case FramePartMinimise: {
      BoxInfo box = Box(part, style);
      if (!box.present) return {};
      if (HasFrameImage(style)) {
        // A box exists when its pressed image does.
        PartImage pressed = AppearancePart(box.slot + 2);
        return pressed ? PlaceBox(w, pressed) : Rect{};
      }
      if (thin) return {};
      switch (part) {
        // The plain areas take the full height of the bar and are wider than the images, which
        // makes them easier to hit. Zoom and minimise meet at 21 from the right without
        // overlapping.
        case FramePartClose: return {w.left + 3, w.top, w.left + 19, w.top + 22};
        case FramePartWindowMenu: return {w.left + 23, w.top, w.left + 62, w.top + 22};
        case FramePartZoom: return {w.right - 39, w.top, w.right - 21, w.top + 22};
        default: return {w.right - 21, w.top, w.right - 2, w.top + 22};
      }
    }
    default: return {};
  }
}

int AppearanceFrameHitTest(const Rect& window, uint32_t style, Point point) {
  if (!RectContains(window, point)) return FramePartNone;
  // The resize corner comes before the content because it overlaps it: with 6-pixel borders, 15 of
  // its 21 pixels each way lie over the content. The grow box is not tried, so its area reports as
  // resize.
  for (int part : {FramePartResize, FramePartContent, FramePartClose, FramePartWindowMenu, FramePartZoom,
                   FramePartMinimise})
    if (RectContains(AppearanceFramePartRect(part, window, style), point)) return part;
  return FramePartFrame;
}

void DrawWindowFrame(Canvas& canvas, const FrameDrawing& frame) {
  Colour pen = CanvasGetColour(&canvas);
  LookBorders borders = AppearanceFrameBorders(frame.style);
  PartImage image = FrameImage(frame.style, frame.focused);
  // An appearance with only the unfocused image uses it for both states; the plain frame is drawn
  // only when neither is found.
  if (!image && frame.focused) image = FrameImage(frame.style, false);
  if (image) {
    DrawPart(canvas, frame.window, image);
    DrawImageBoxes(canvas, frame);
    DrawTitle(canvas, frame, borders, image.textColour);
  } else {
    DrawPlainFrame(canvas, frame, borders);
    DrawPlainBoxes(canvas, frame);
    DrawTitle(canvas, frame, borders, EntryColour((frame.focused ? FrameFocused : FrameIdle) + 6));
  }
  CanvasSetColour(&canvas, pen);
}

void DrawGrowBox(Canvas& canvas, const FrameDrawing& frame) {
  DrawGrowBoxAt(canvas, AppearanceFramePartRect(FramePartGrow, frame.window, frame.style), frame.focused);
}

void DrawGrowBoxAt(Canvas& canvas, const Rect& box, bool focused) {
  // A window that is thin or not resizable has an empty grow rectangle, so DrawGrowBox ends here
  // for it.
  if (RectIsEmpty(box)) return;
  PartImage image = AppearancePart(SlotGrowBox + (focused ? 1 : 0));
  if (!image) image = AppearancePart(SlotGrowBox);
  if (image) {
    // Anchored at the bottom-right corner at its own size, so an image larger than the rectangle
    // extends up and to the left.
    DrawPartImage(canvas, box.right - static_cast<int32_t>(image.width), box.bottom - static_cast<int32_t>(image.height),
                  image);
    return;
  }
  const RoleImage& grip = BuiltinRoleImages[RoleGrowBox];
  DrawRoleImage(canvas, box.right - grip.width, box.bottom - grip.height, grip);
}

}  // namespace tandrel
