// The check box "TIKB", also the radio button: pressed, dragged and released like a
// push button; a release over it toggles it, or, in a radio group (a ring of check
// boxes linked through nextInGroup), checks it and unchecks the others. Reports kind 3.
#pragma once

#include <cstdint>

#include "base/pstring.h"
#include "ui/view/view.h"

namespace tandrel {

class CheckBox : public View {
 public:
  static const ViewClass& Class();
  // Template data: reserved (12), style (2), flags (1; 0x01 radio look, 0x02 checked,
  // 0x04 mixed), title length k (1), title (k); shorter data leaves the defaults.
  void Init(const uint8_t* data, size_t length) override;
  void Destroy() override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseUp(const MouseEvent& event) override;
  void MouseEnter(const MouseEvent& event) override;
  void MouseLeave(const MouseEvent& event) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  bool IsChecked() const;
  bool IsMixed() const;
  // The part drawn as the box, in owner coordinates; only it is repainted on a change.
  Rect BoxRect() const;

  PString title;
  uint16_t style = 0;
  uint32_t fontId = 0;
  CheckBox* nextInGroup = nullptr;  // borrowed; the ring's next member
};

// 0 unchecked, 2 mixed, anything else checked; returns whether it changed. A null
// check box raises ErrInvalidValue.
bool SetCheckValue(CheckBox* box, uint32_t value);

// Links the boxes into one radio ring in that order (each gets the radio look).
void MakeRadioGroup(CheckBox* const* boxes, size_t count);

}  // namespace tandrel
