/*
 * Moves a bar between two groups of views and stretches both groups to meet it. MouseMove and
 * FrameChanged both lead to Drag, which measures the first view of each side, limits the bar,
 * applies collapsing, and then sets the frames of the bar and of the side views. The first view on
 * both sides must exist, or Drag changes nothing.
 */
#include "ui/controls/splitter.h"

#include <algorithm>

#include "base/error.h"
#include "ui/controls/control_state.h"
#include "ui/draw/canvas.h"
#include "ui/look/appearance.h"
#include "ui/window/platform_window.h"

namespace tandrel {

namespace {

constexpr uint32_t PointerArrow = 1;
constexpr uint32_t PointerLeftRight = 8;
constexpr uint32_t PointerUpDown = 9;

// A side view that still exists (a side view may be destroyed before the splitter).
View* Live(View* view) { return LiveViews().Contains(view) ? view : nullptr; }

// Start and end of a rectangle along the bar's axis of movement.
int32_t Start(const Rect& r, bool vertical) { return vertical ? r.left : r.top; }
int32_t End(const Rect& r, bool vertical) { return vertical ? r.right : r.bottom; }
Rect WithSpan(Rect r, bool vertical, int64_t start, int64_t end) {
  // Positions are computed in 64 bits and saturate here instead of wrapping.
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  (vertical ? r.left : r.top) = clamp(start);
  (vertical ? r.right : r.bottom) = clamp(end);
  return r;
}

}  // namespace

const ViewClass& Splitter::Class() {
  static const ViewClass viewClass{FourCC("SPRZ"), "Splitter", &MakeViewOf<Splitter>};
  return viewClass;
}

void Splitter::Drag(int32_t pointer) {
  bool vertical = options & SplitterVertical;
  View* a0 = Live(sideA[0]);
  View* b0 = Live(sideB[0]);
  if (!a0 || !b0) return;
  int64_t barStart = Start(frame, vertical);
  // The gaps are measured from the current frames and kept by the move. With A at 0 to 100, the
  // bar at 104 to 108 and B at 112 to 300, gapA is 4 and gapB is -8.
  int64_t gapA = barStart - End(a0->frame, vertical);
  int64_t gapB = barStart - Start(b0->frame, vertical);
  int64_t aStart = Start(a0->frame, vertical), bEnd = End(b0->frame, vertical);
  int64_t wanted = int64_t{pointer} - grab;
  // Each side's size limits become limits on the bar's start. In that layout, minA 50 and maxB 200
  // give max(54, 92) = 92; maxA 150 and minB 60 give min(154, 232) = 154.
  int64_t lower = std::max(int64_t{minA} + aStart + gapA, bEnd - maxB + gapB);
  int64_t upper = std::min(int64_t{maxA} + aStart + gapA, bEnd - minB + gapB);
  // When the limits cannot all be met nothing moves; std::clamp also needs lower not above upper.
  if (upper < lower) return;
  wanted = std::clamp(wanted, lower, upper);
  bool shown = IsVisible();
  if (options & SplitterCollapseB) {
    // Collapsing tests the raw pointer, not the limited position, and overrides the minimum. B
    // then gets the span bEnd to bEnd, and since gapB is unchanged the next drag can open it
    // again.
    if (pointer >= bEnd - SplitterCollapseReach) {
      wanted = bEnd + gapB;
      if (shown) SetVisible(b0, false);
    } else if (shown) {
      SetVisible(b0, true);
    }
  }
  if (options & SplitterCollapseA) {
    if (pointer < aStart + SplitterCollapseReach) {
      wanted = aStart + gapA;
      if (shown) SetVisible(a0, false);
    } else if (shown) {
      SetVisible(a0, true);
    }
  }
  int64_t thickness = End(frame, vertical) - barStart;
  moving_ = true;
  SetFrame(this, WithSpan(frame, vertical, wanted, wanted + thickness));
  moving_ = false;
  // Every live view of a side gets the same span along the axis, whatever it had before; its other
  // axis is untouched. Live returns null for an empty slot, so those are skipped.
  for (View* view : sideA)
    if (Live(view)) SetFrame(view, WithSpan(view->frame, vertical, aStart, wanted - gapA));
  for (View* view : sideB)
    if (Live(view)) SetFrame(view, WithSpan(view->frame, vertical, wanted - gapB, bEnd));
}

void Splitter::FrameChanged(const Rect&, const Rect&) {
  if (moving_) return;
  // The container moved the bar: enforce the limits again as a drag from where it is.
  int16_t keptGrab = grab;
  // With a grab of 3 and the bar at 100, Drag would aim for 97 and shift the bar at each layout.
  // The old value is put back for a drag in progress.
  grab = 0;
  Drag(Start(frame, options & SplitterVertical));
  grab = keptGrab;
}

void Splitter::Draw(Canvas& canvas, const Rect&, uint32_t) {
  if (!(options & SplitterDrawBar)) return;
  CanvasSetColour(&canvas, LookColour(3));
  CanvasFrameRect(&canvas, frame, 2);
}

void Splitter::MouseDown(const MouseEvent& event) {
  View::MouseDown(event);
  bool vertical = options & SplitterVertical;
  // Draw does not look at ControlPressed, so the bit is set directly and nothing is repainted.
  classState |= ControlPressed;
  grab = static_cast<int16_t>(std::clamp<int64_t>(
      vertical ? int64_t{event.x} - frame.left : int64_t{event.y} - frame.top, INT16_MIN, INT16_MAX));
  SetPointer(vertical ? PointerLeftRight : PointerUpDown);
}

void Splitter::MouseMove(const MouseEvent& event) {
  if (classState & ControlPressed) Drag((options & SplitterVertical) ? event.x : event.y);
}

void Splitter::MouseUp(const MouseEvent& event) {
  View::MouseUp(event);
  classState &= static_cast<uint8_t>(~ControlPressed);
  SetPointer(PointerArrow);
}

Splitter* CreateSplitter(ViewOwner* owner, const Rect& frame, uint32_t options, View* sideA, View* sideB,
                         uint16_t minA, uint16_t maxA, uint16_t minB, uint16_t maxB, uint32_t splitterOptions) {
  auto* splitter = CreateView<Splitter>(owner, frame, options | LayoutAlwaysFrameChanged);
  splitter->sideA[0] = sideA;
  splitter->sideB[0] = sideB;
  splitter->minA = minA;
  splitter->maxA = maxA;
  splitter->minB = minB;
  splitter->maxB = maxB;
  // The parameter options went to CreateView; the splitter's own field of that name holds
  // splitterOptions.
  splitter->options = splitterOptions;
  return splitter;
}

bool AddSplitterView(Splitter* splitter, int side, View* view) {
  if (!splitter || !view) RaiseError(ErrInvalidValue);
  // Any side other than 0 means B. The first null slot is taken, so on an empty side the view
  // becomes the one Drag measures.
  auto& list = side == 0 ? splitter->sideA : splitter->sideB;
  for (View*& slot : list) {
    if (!slot) {
      slot = view;
      return true;
    }
  }
  return false;
}

}  // namespace tandrel
