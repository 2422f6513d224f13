// The slider "SLDR": a thumb moved along a track, horizontal when its frame is wider
// than high (value 0 at the left), otherwise upright (value 0 at the bottom).
// Pressing off the thumb jumps it to centre on the pointer; dragging follows the
// pointer with the grab offset. Notifies kind 3 once per unread change.
#pragma once

#include <cstdint>

#include "ui/look/control_look.h"
#include "ui/view/view.h"

namespace tandrel {

// The geometry shared by drawing and the mouse, for a frame and its metrics.
struct SliderGeometry {
  Rect frame;
  SliderMetrics metrics;
  bool horizontal = true;

  // The thumb's travel: the length along the axis less both insets and the thumb.
  int32_t Travel() const;
  // Offset of the thumb along the travel for a value of a maximum.
  int32_t ThumbOffset(uint32_t value, uint32_t maximum) const;
  // The thumb's span along the axis: [start, end) in x, or in y when upright.
  int32_t ThumbStart(uint32_t value, uint32_t maximum) const;
  // The value under a point (x or y along the axis) taken with a grab offset.
  uint32_t ValueAt(int32_t along, int32_t grab, uint32_t maximum) const;
  // A press at a point: the value it gives (the old one on the thumb) and the grab
  // offset to keep while dragging.
  struct Press {
    uint32_t value;
    int32_t grab;
  };
  Press PressAt(int32_t along, uint32_t value, uint32_t maximum) const;
};

SliderGeometry SliderGeometryFor(const Rect& frame, uint8_t classState);

class Slider : public View {
 public:
  static const ViewClass& Class();
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseMove(const MouseEvent& event) override;
  void MouseUp(const MouseEvent& event) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  SliderGeometry Geometry() const { return SliderGeometryFor(frame, classState); }

  uint32_t value = 0;
  uint32_t maximum = 0;
  int32_t grab = 0;

 private:
  void TakeValue(uint32_t next, uint32_t modifiers);
};

Slider* CreateSlider(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command, uint32_t value,
                     uint32_t maximum);

}  // namespace tandrel
