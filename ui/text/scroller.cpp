/*
 * Derives the rectangles of the content, bars and header strips from a frame and option bits, and
 * keeps the scroll offset within what the content allows. The rectangles are worked out afresh
 * from frame_ and options_ at each call, so no cached layout can go stale. Every change of the
 * offset passes through ScrollTo, which clamps it, asks for a repaint and then tells the owner. A
 * press on a bar sets the tracking fields in MouseDown; MouseMove then drags the thumb, the timer
 * repeats a held arrow or page part, and MouseUp ends both.
 */
#include "ui/text/scroller.h"

#include <algorithm>

#include "base/timer.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"

namespace tandrel {

namespace {

constexpr uint32_t HeaderOptions = ScrollerHeaderTop | ScrollerHeaderLeft | ScrollerHeaderRight | ScrollerHeaderBottom;
// A held arrow steps at the press, again after 200 ms and then every 35 ms, so a short click gives
// a single step.
constexpr uint32_t FirstRepeatMs = 200;
constexpr uint32_t NextRepeatMs = 35;

// The order counts: a right or bottom strip without its bar goes first, and only a strip that
// survives cancels ScrollerNoBars. ScrollerHeaderRight with ScrollerNoBars alone ends with neither
// strip nor bars; with ScrollerVerticalBar added, both the strip and the bar stay.
uint32_t Normalised(uint32_t options) {
  if (!(options & ScrollerVerticalBar)) options &= ~ScrollerHeaderRight;
  if (!(options & ScrollerHorizontalBar)) options &= ~ScrollerHeaderBottom;
  if (options & HeaderOptions) options &= ~ScrollerNoBars;
  if (options & ScrollerNoBars) options &= ~(ScrollerHorizontalBar | ScrollerVerticalBar);
  return options;
}

// The timer calls a plain function, so the scroller comes back as the context pointer that
// StartRepeat passed.
void RepeatFired(void* context, Timer*) { static_cast<Scroller*>(context)->RepeatStep(); }

}  // namespace


Scroller::Scroller(const Rect& frame, uint32_t options) : frame_(frame), options_(Normalised(options)) {}

Scroller::~Scroller() = default;

// Scrolls to the present offset again because a larger frame can lower the largest offset. If the
// offset still fits, nothing is repainted from here.
void Scroller::SetFrame(const Rect& frame) {
  frame_ = frame;
  ScrollTo(offset_.x, offset_.y);
}

namespace {
// A small rectangle can come out inverted here; ContentRect corrects that at its end.
Rect Inset(const Rect& r, int32_t by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }
}  // namespace

// Bars lie against the border and ignore the inner gap. Each stops 15 pixels short when the other
// bar or the grow box takes the corner.
Rect Scroller::BarRect(bool vertical) const {
  Rect inner = Inset(frame_, frameStyle);
  bool h = options_ & ScrollerHorizontalBar, v = options_ & ScrollerVerticalBar;
  bool corner = options_ & ScrollerGrowBoxCorner;
  if (vertical) {
    if (!v) return {};
    return {inner.right - ScrollBarThickness, inner.top, inner.right,
            inner.bottom - ((h || corner) ? ScrollBarThickness : 0)};
  }
  if (!h) return {};
  return {inner.left, inner.bottom - ScrollBarThickness,
          inner.right - ((v || corner) ? ScrollBarThickness : 0), inner.bottom};
}

// A frame of 0, 0, 200, 100 with border 2, the gap and a vertical bar gives 5, 5, 183, 95: the
// right side is the bar's edge, 198 - 15, as that lies further in than the gap's 195.
Rect Scroller::ContentRect() const {
  Rect r = Inset(frame_, frameStyle + ((options_ & ScrollerNoInnerGap) ? 0 : 3));
  Rect inner = Inset(frame_, frameStyle);
  if (options_ & ScrollerVerticalBar) r.right = std::min(r.right, inner.right - ScrollBarThickness);
  if (options_ & ScrollerHorizontalBar) r.bottom = std::min(r.bottom, inner.bottom - ScrollBarThickness);
  if (options_ & ScrollerHeaderTop) r.top += headerSize;
  if (options_ & ScrollerHeaderLeft) r.left += headerSize;
  if (options_ & ScrollerHeaderRight) r.right -= headerSize;
  if (options_ & ScrollerHeaderBottom) r.bottom -= headerSize;
  // A frame too small for its bars and strips gives an empty rectangle, so the sizes taken from it
  // are never negative.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// The strips are laid outward from the content rectangle, so the right one falls between the
// content and the vertical bar.
Rect Scroller::HeaderRect(HeaderEdge edge) const {
  Rect c = ContentRect();
  switch (edge) {
    case HeaderTop:
      return (options_ & ScrollerHeaderTop) ? Rect{c.left, c.top - headerSize, c.right, c.top} : Rect{};
    case HeaderLeft:
      return (options_ & ScrollerHeaderLeft) ? Rect{c.left - headerSize, c.top, c.left, c.bottom} : Rect{};
    case HeaderRight:
      return (options_ & ScrollerHeaderRight) ? Rect{c.right, c.top, c.right + headerSize, c.bottom} : Rect{};
    case HeaderBottom:
      return (options_ & ScrollerHeaderBottom) ? Rect{c.left, c.bottom, c.right, c.bottom + headerSize} : Rect{};
  }
  return {};
}

ScrollBarParts Scroller::Bar(bool vertical) const {
  Rect c = ContentRect();
  // The visible size comes from the content rectangle, not from the bar, which can be longer.
  if (vertical) return ScrollBarGeometry(BarRect(true), RectHeight(c), content_.height, offset_.y);
  return ScrollBarGeometry(BarRect(false), RectWidth(c), content_.width, offset_.x);
}

Point Scroller::LargestOffset() const {
  Rect c = ContentRect();
  return {std::max(content_.width - RectWidth(c), 0), std::max(content_.height - RectHeight(c), 0)};
}

void Scroller::SetContentSize(ViewSize size) {
  if (size.width == content_.width && size.height == content_.height) return;
  ViewSize old = content_;
  content_ = size;
  // A changed offset has already repainted the whole frame, so the smaller repaints are needed
  // only when it stayed.
  if (!ScrollTo(offset_.x, offset_.y)) {
    // The bars' thumbs change; a grown text repaints only what grew when asked to.
    if (options_ & ScrollerVerticalBar) Repaint(BarRect(true));
    if (options_ & ScrollerHorizontalBar) Repaint(BarRect(false));
    // With the height or width kept and the matching option set, the content is not repainted
    // here; the owner must repaint what changed.
    bool cheap = (old.height == size.height && (options_ & ScrollerCheapHeightKept)) ||
                 (old.width == size.width && (options_ & ScrollerCheapWidthKept));
    if (!cheap) Repaint(ContentRect());
  }
}

// With the content rectangle's top at 5 and an offset of 30, content y 40 lands at 5 - 30 + 40 =
// 15. ToContent is the exact inverse.
Point Scroller::ToOwner(Point p) const {
  Rect c = ContentRect();
  return {c.left - offset_.x + p.x, c.top - offset_.y + p.y};
}

Point Scroller::ToContent(Point p) const {
  Rect c = ContentRect();
  return {p.x - c.left + offset_.x, p.y - c.top + offset_.y};
}

Rect Scroller::ContentToOwner(const Rect& r) const {
  Rect c = ContentRect();
  return RectOffset(r, c.left - offset_.x, c.top - offset_.y);
}

bool Scroller::ScrollTo(int32_t x, int32_t y) {
  Point largest = LargestOffset();
  Point to{std::clamp(x, 0, largest.x), std::clamp(y, 0, largest.y)};
  if (to == offset_) return false;
  // Stored before the callbacks run, so that they already see the new offset.
  offset_ = to;
  Repaint(frame_);
  if (onScrolled) onScrolled();
  return true;
}

bool Scroller::ScrollBy(int32_t dx, int32_t dy) {
  // Added in 64 bits, since the offset plus a large step could overflow 32 bits before ScrollTo
  // gets to clamp it.
  int64_t x = int64_t{offset_.x} + dx, y = int64_t{offset_.y} + dy;
  return ScrollTo(static_cast<int32_t>(std::clamp<int64_t>(x, 0, INT32_MAX)),
                  static_cast<int32_t>(std::clamp<int64_t>(y, 0, INT32_MAX)));
}

bool Scroller::ScrollToShow(const Rect& rect, uint32_t alignment) {
  Rect c = ContentRect();
  int32_t w = RectWidth(c), h = RectHeight(c);
  int32_t x = offset_.x, y = offset_.y;
  // Right and bottom are tested before left and top, so a rectangle larger than the view ends with
  // its start showing. With 100 visible at offset 0, a rectangle from 20 to 180 first gives 80,
  // then 20.
  if (rect.right > x + w) x = rect.right - w;
  if (rect.left < x) x = rect.left;
  if ((alignment & 0xF0) == 0x10) {
    // A rectangle 20 high at 500 in a view of 100 gives 500 - 40 = 460; ScrollTo clamps this near
    // the ends of the content.
    y = rect.top - (h - RectHeight(rect)) / 2;
  } else {
    if (rect.bottom > y + h) y = rect.bottom - h;
    if (rect.top < y) y = rect.top;
  }
  return ScrollTo(x, y);
}

void Scroller::Repaint(const Rect& rect) const {
  if (onRepaint && !RectIsEmpty(rect)) onRepaint(RectIntersect(rect, frame_));
}

void Scroller::DrawBar(Canvas& canvas, bool vertical) const {
  ScrollBarParts parts = Bar(vertical);
  uint32_t state = (vertical ? LookVertical : 0) | ((lookState & ScrollerDimmed) ? LookDisabled : 0);
  // With nothing to scroll the bar keeps its place but shows no thumb, and its track and arrows
  // are drawn disabled.
  bool idle = !parts.hasThumb || (vertical ? LargestOffset().y : LargestOffset().x) == 0;
  DrawScrollTrack(canvas, parts.bar, state | (idle ? LookDisabled : 0));
  if (!parts.hasParts) return;
  // The axis is compared too, since both bars have the same parts. In a bar with two pairs, both
  // arrows of the pressed direction show as pressed.
  auto pressed = [&](ScrollPart part) {
    return (trackPart_ == part && trackVertical_ == vertical) ? LookPressed : 0u;
  };
  ScrollArrow back = vertical ? ScrollArrowUp : ScrollArrowLeft;
  ScrollArrow forward = vertical ? ScrollArrowDown : ScrollArrowRight;
  if (parts.hasThumb && !idle) DrawScrollThumb(canvas, parts.ThumbRect(), state | pressed(ScrollPartThumb));
  uint32_t arrows = state | (idle ? LookDisabled : 0);
  // The inner arrows overlap the outer ones by one pixel, so they are drawn first and the outer
  // ones cover the shared edge.
  if (parts.secondPair) {
    DrawScrollButton(canvas, parts.SecondForwardArrow(), forward, arrows | pressed(ScrollPartForwardArrow));
    DrawScrollButton(canvas, parts.SecondBackArrow(), back, arrows | pressed(ScrollPartBackArrow));
  }
  DrawScrollButton(canvas, parts.BackArrow(), back, arrows | pressed(ScrollPartBackArrow));
  DrawScrollButton(canvas, parts.ForwardArrow(), forward, arrows | pressed(ScrollPartForwardArrow));
}

void Scroller::Draw(Canvas& canvas, const Rect& update) const {
  Rect saved = CanvasGetClip(&canvas);
  CanvasIntersectClip(&canvas, RectIntersect(update, frame_));
  uint32_t state = ((lookState & ScrollerDimmed) ? LookDisabled : 0) | ((lookState & ScrollerFocused) ? LookFocused : 0);
  if (frameStyle > 0) DrawTextFieldFrame(canvas, frame_, state);
  Rect inner = Inset(frame_, frameStyle);
  if (!(options_ & (ScrollerNoInnerGap | ScrollerNoBackground))) {
    CanvasSetColour(&canvas, backgroundEntry ? LookColour(backgroundEntry) : backgroundColour);
    CanvasFillRect(&canvas, inner);
  }
  if (options_ & ScrollerVerticalBar) DrawBar(canvas, true);
  if (options_ & ScrollerHorizontalBar) DrawBar(canvas, false);
  if ((options_ & ScrollerVerticalBar) && ((options_ & ScrollerHorizontalBar) || (options_ & ScrollerGrowBoxCorner))) {
    Rect corner{inner.right - ScrollBarThickness, inner.bottom - ScrollBarThickness, inner.right, inner.bottom};
    DrawScrollTrack(canvas, corner, LookDisabled);
  }
  if (onDrawHeader)
    for (HeaderEdge edge : {HeaderTop, HeaderLeft, HeaderRight, HeaderBottom}) {
      Rect strip = HeaderRect(edge);
      if (RectIsEmpty(strip) || !RectIntersects(strip, update)) continue;
      // The clip is put back after each strip; otherwise the next strip would be cut down to the
      // intersection of the two.
      Rect clip = CanvasGetClip(&canvas);
      CanvasIntersectClip(&canvas, strip);
      onDrawHeader(canvas, strip, edge);
      CanvasSetClip(&canvas, clip);
    }
  Rect content = ContentRect();
  if (onDrawContent && RectIntersects(content, update)) {
    CanvasIntersectClip(&canvas, content);
    onDrawContent(canvas, RectIntersect(update, content));
  }
  CanvasSetClip(&canvas, saved);
}

void Scroller::StepPart(ScrollPart part, bool vertical, bool page) {
  Rect c = ContentRect();
  int32_t visible = vertical ? RectHeight(c) : RectWidth(c);
  // A page is the visible size, but at least 1, so that an empty content rectangle still moves.
  int32_t step = page ? std::max(visible, 1) : lineStep_;
  int32_t d = 0;
  switch (part) {
    case ScrollPartBackArrow:
    case ScrollPartPageBack:
      d = -step;
      break;
    case ScrollPartForwardArrow:
    case ScrollPartPageForward:
      d = step;
      break;
    default:
      return;
  }
  if (part == ScrollPartPageBack || part == ScrollPartPageForward) {
    // A page part stops repeating once the thumb has reached the pointer.
    ScrollBarParts parts = Bar(vertical);
    // This needs pointer_ to be current: MouseDown sets it before the first step and MouseMove
    // keeps it up to date. Arrows have no such test and go on repeating when the pointer leaves
    // them.
    if (parts.PartAt(pointer_) != part) return;
  }
  if (vertical) ScrollBy(0, d);
  else ScrollBy(d, 0);
}

void Scroller::StartRepeat() {
  if (!repeat_) repeat_.reset(TimerStart(&RepeatFired, this, FirstRepeatMs, false));
  else TimerRestart(repeat_.get(), FirstRepeatMs, false);
}

void Scroller::RepeatStep() {
  // A step that fires after the release, or while the thumb is held, does nothing and does not
  // restart the timer.
  if (trackPart_ == ScrollPartNone || trackPart_ == ScrollPartThumb) return;
  StepPart(trackPart_, trackVertical_, trackPage_ || trackPart_ == ScrollPartPageBack ||
                                           trackPart_ == ScrollPartPageForward);
  if (repeat_) TimerRestart(repeat_.get(), NextRepeatMs, true);
}

bool Scroller::MouseDown(const MouseEvent& event) {
  for (bool vertical : {true, false}) {
    ScrollBarParts parts = Bar(vertical);
    ScrollPart part = parts.PartAt(event.Where());
    if (part == ScrollPartNone) {
      if (RectContains(parts.bar, event.Where())) return true;  // a bar too short for parts
      continue;
    }
    // The press is taken but not tracked, as there is nowhere to scroll.
    if ((vertical ? LargestOffset().y : LargestOffset().x) == 0) return true;
    // Control or the second button makes arrows move by a page, and makes the track page instead
    // of bringing the thumb to the pointer.
    bool page = (event.modifiers & (ModControl | ModControlOrCommand)) || event.button == 2;
    int32_t at = vertical ? event.y : event.x;
    trackVertical_ = vertical;
    trackPage_ = page;
    pointer_ = event.Where();
    if (part == ScrollPartThumb) {
      // The distance from the thumb's start to the pointer stays fixed during the drag: pressed at
      // 47 on a thumb starting at 40, it is 7, and a move to 60 asks for a start of 53.
      grab_ = at - parts.thumbStart;
      trackPart_ = ScrollPartThumb;
    } else if ((part == ScrollPartPageBack || part == ScrollPartPageForward) && !page) {
      // The thumb jumps to centre on the pointer and follows it from there.
      grab_ = parts.Thumb() / 2;
      trackPart_ = ScrollPartThumb;
      int32_t largest = vertical ? LargestOffset().y : LargestOffset().x;
      int32_t offset = parts.OffsetForThumbAt(at - grab_, largest);
      if (vertical) ScrollTo(offset_.x, offset);
      else ScrollTo(offset, offset_.y);
    } else {
      trackPart_ = part;
      StepPart(part, vertical, page || part == ScrollPartPageBack || part == ScrollPartPageForward);
      StartRepeat();
    }
    // Shows the pressed state even when the offset did not change.
    Repaint(parts.bar);
    return true;
  }
  return false;
}

void Scroller::MouseMove(const MouseEvent& event) {
  // Kept for held page parts as well, which compare it at each repeat.
  pointer_ = event.Where();
  if (trackPart_ != ScrollPartThumb) return;
  ScrollBarParts parts = Bar(trackVertical_);
  int32_t at = trackVertical_ ? event.y : event.x;
  int32_t largest = trackVertical_ ? LargestOffset().y : LargestOffset().x;
  int32_t offset = parts.OffsetForThumbAt(at - grab_, largest);
  if (trackVertical_) ScrollTo(offset_.x, offset);
  else ScrollTo(offset, offset_.y);
}

void Scroller::MouseUp(const MouseEvent&) {
  if (trackPart_ == ScrollPartNone) return;
  Repaint(BarRect(trackVertical_));
  trackPart_ = ScrollPartNone;
  // The timer is only stopped; StartRepeat uses it again for the next press.
  if (repeat_) TimerStop(repeat_.get());
}

// Scrolls vertically only, one line step for each 120 of delta: 240 with a step of 16 moves 32
// pixels towards the top.
void Scroller::Wheel(const MouseEvent& event) {
  ScrollBy(0, static_cast<int32_t>(-event.wheelDelta / 120) * lineStep_);
}

}  // namespace tandrel
