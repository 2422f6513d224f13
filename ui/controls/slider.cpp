/*
 * Maps a value between 0 and maximum to a thumb position along a track, and a pointer position
 * back to a value. Drawing and the mouse both use a SliderGeometry built afresh from frame and
 * classState, so they agree on insets and thumb length. MouseDown fixes the grab offset, MouseMove
 * applies it, and both pass the result to TakeValue, which stores it, repaints and notifies the
 * owner.
 */
#include "ui/controls/slider.h"

#include <algorithm>
#include <cmath>

#include "ui/controls/control_state.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"

namespace tandrel {

const ViewClass& Slider::Class() {
  static const ViewClass viewClass{FourCC("SLDR"), "Slider", &MakeViewOf<Slider>};
  return viewClass;
}

SliderGeometry SliderGeometryFor(const Rect& frame, uint8_t classState) {
  SliderGeometry g;
  g.frame = frame;
  g.metrics = SliderMetricsFor(frame, (classState & ControlAlternate) ? LookAlternate : 0);
  g.horizontal = RectWidth(frame) > RectHeight(frame);
  return g;
}

// An axis of 100 pixels with insets of 2 and a thumb of 16 leaves 80. A frame too short for its
// insets and thumb gives 0, not a negative travel.
int32_t SliderGeometry::Travel() const {
  int64_t length = horizontal ? RectWidth(frame) : RectHeight(frame);
  int64_t travel = length - (int64_t{metrics.startInset} + metrics.thumbLength + metrics.endInset);
  return static_cast<int32_t>(std::clamp<int64_t>(travel, 0, INT32_MAX));
}

int32_t SliderGeometry::ThumbOffset(uint32_t value, uint32_t maximum) const {
  int32_t travel = Travel();
  // Also catches a maximum of 0, so the division below never divides by zero. With a travel of 80,
  // value 3 of 10 gives 24.
  if (value >= maximum) return travel;
  return static_cast<int32_t>(int64_t{travel} * value / maximum);
}

int32_t SliderGeometry::ThumbStart(uint32_t value, uint32_t maximum) const {
  int32_t p = ThumbOffset(value, maximum);
  if (horizontal) return frame.left + metrics.startInset + p;
  // Upright values grow upwards while y grows downwards: with bottom 100, insets 2 and thumb 16,
  // offset 0 starts the thumb at 82 and offset 80 at 2.
  return frame.bottom - metrics.endInset - p - metrics.thumbLength;
}

uint32_t SliderGeometry::ValueAt(int32_t along, int32_t grabOffset, uint32_t maximum) const {
  int64_t at = int64_t{along} - grabOffset;
  int64_t low, high;
  if (horizontal) {
    low = int64_t{frame.left} + metrics.startInset;
    high = int64_t{frame.right} - metrics.endInset - metrics.thumbLength;
    if (at <= low) return 0;
    if (at >= high) return maximum;
  } else {
    // Upright, the position compared is the thumb's bottom edge, so low is the larger number.
    low = int64_t{frame.bottom} - metrics.endInset;
    high = int64_t{frame.top} + metrics.startInset + metrics.thumbLength;
    if (at >= low) return 0;
    if (at <= high) return maximum;
  }
  // The returns above leave the position strictly between the ends, so high - low is not 0;
  // upright, both differences are negative and the signs cancel. Rounds to nearest: maximum 10,
  // low 2, high 82 and position 26 give 3.5, cut to 3.
  double v = static_cast<double>(maximum) / static_cast<double>(high - low) * static_cast<double>(at - low) + 0.5;
  return static_cast<uint32_t>(std::clamp(std::trunc(v), 0.0, static_cast<double>(maximum)));
}

SliderGeometry::Press SliderGeometry::PressAt(int32_t along, uint32_t value, uint32_t maximum) const {
  int32_t start = ThumbStart(value, maximum);
  int32_t t = metrics.thumbLength;
  if (along >= start && along - start < t) {
    // On the thumb: it stays, held where it was taken.
    if (horizontal) return {value, along - start};
    return {value, along - (start + t)};
  }
  // Negative when upright because ValueAt expects the bottom edge: a thumb of 16 gives -8, placing
  // that edge 8 below the pointer.
  int32_t grabOffset = horizontal ? t / 2 : -(t / 2);
  return {ValueAt(along, grabOffset, maximum), grabOffset};
}

void Slider::Draw(Canvas& canvas, const Rect&, uint32_t) {
  uint32_t state = ControlLookState(*this) & (LookPressed | LookDisabled);
  if (classState & ControlAlternate) state |= LookAlternate;
  DrawSlider(canvas, frame, state, Geometry().ThumbOffset(value, maximum));
}

void Slider::TakeValue(uint32_t next, uint32_t modifiers) {
  if (next == value) return;
  value = next;
  InvalidateWholeView(this);
  // While the flag stays set, a drag goes on changing and repainting the value but sends no
  // further notice.
  if (flags & FlagChanged) return;
  flags |= FlagChanged;
  NotifyOwner(this, command, NoticeValueChanged, 0, modifiers);
}

void Slider::MouseDown(const MouseEvent& event) {
  View::MouseDown(event);
  if (!ControlIsActive(*this)) return;
  SliderGeometry g = Geometry();
  SliderGeometry::Press press = g.PressAt(g.horizontal ? event.x : event.y, value, maximum);
  // The grab and the pressed state are in place before TakeValue may notify the owner.
  grab = press.grab;
  SetClassState(*this, ControlPressed, ControlPressed);
  InvalidateWholeView(this);
  TakeValue(press.value, event.modifiers);
}

void Slider::MouseMove(const MouseEvent& event) {
  // There is no test for the pointer being over the slider, so a drag past either end holds at 0
  // or maximum.
  if (!(classState & ControlPressed)) return;
  SliderGeometry g = Geometry();
  TakeValue(g.ValueAt(g.horizontal ? event.x : event.y, grab, maximum), event.modifiers);
}

void Slider::MouseUp(const MouseEvent& event) {
  View::MouseUp(event);
  SetClassState(*this, ControlPressed, 0);
}

void Slider::StateChanged(uint16_t, uint16_t) { UpdateDimmed(*this); }

Slider* CreateSlider(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command, uint32_t value,
                     uint32_t maximum) {
  auto* slider = CreateView<Slider>(owner, frame, options);
  slider->command = command;
  slider->value = value;
  slider->maximum = maximum;
  UpdateDimmed(*slider);
  return slider;
}

}  // namespace tandrel
