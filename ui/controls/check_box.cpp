/*
 * Implements a box that toggles by itself or acts as one radio button in a ring. Mouse events keep
 * the pressed bit in classState and the hover and button bits in flags; a release with both
 * pressed and hover set changes the value and then notifies the owner. After Init, values change
 * through StoreValue, which repaints only the box. The nextInGroup ring is linked by
 * MakeRadioGroup, walked on release and mended by Destroy.
 */
#include "ui/controls/check_box.h"

#include "base/error.h"
#include "ui/controls/control_state.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"
#include "ui/controls/push_button.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/control_look.h"

namespace tandrel {

const ViewClass& CheckBox::Class() {
  static const ViewClass viewClass{FourCC("TIKB"), "CheckBox", &MakeViewOf<CheckBox>};
  return viewClass;
}

bool CheckBox::IsChecked() const { return classState & ControlChecked; }
bool CheckBox::IsMixed() const { return classState & ControlMixed; }

// The box is 18 by 14, centred in height: a frame 20 high with its top at 100 gives 103 to 117.
// The intersection keeps it inside a smaller frame.
Rect CheckBox::BoxRect() const {
  int32_t top = frame.top + (RectHeight(frame) - 14) / 2;
  return RectIntersect(frame, Rect{frame.left, top, frame.left + 18, top + 14});
}

namespace {

// More members than any window holds: a ring the program broke is walked no further.
constexpr size_t RingLimit = 4096;

// Changes the checked and mixed bits, repainting only the box.
bool StoreValue(CheckBox& box, uint8_t bits) {
  // Both value bits are cleared before the new one is set, so checked never mixes with a leftover
  // mixed bit.
  uint8_t next = static_cast<uint8_t>((box.classState & ~(ControlChecked | ControlMixed)) | bits);
  if (next == box.classState) return false;
  box.classState = next;
  InvalidateView(&box, box.BoxRect());
  return true;
}

// The parts of a press that move only the box: the title does not change.
void RepaintBoxAfter(CheckBox& box, uint8_t pressedBefore) {
  if ((box.classState & ControlPressed) != pressedBefore) InvalidateView(&box, box.BoxRect());
}

}  // namespace

void CheckBox::Init(const uint8_t* data, size_t length) {
  ClassData d(data, length);
  // All the data is checked before anything is stored, so short data changes nothing. A title of 4
  // bytes needs 20 in all.
  if (!d.Has(0, 16)) return;
  size_t k = d.U8(15);
  const uint8_t* text = d.Bytes(16, k);
  if (!text) return;
  style = d.U16(12);
  uint8_t boxFlags = d.U8(14);
  if (boxFlags & 0x01) classState |= ControlAlternate;
  if (boxFlags & 0x02) classState |= ControlChecked;
  if (boxFlags & 0x04) classState |= ControlMixed;
  StoreTitle(title, text, k);
}

void CheckBox::Destroy() {
  // Leave the ring so that no member points at a freed box.
  if (!nextInGroup) return;
  CheckBox* before = nextInGroup;
  for (size_t guard = 0; before && before->nextInGroup != this && guard < RingLimit; ++guard)
    before = before->nextInGroup;
  // In a ring A, B, C, destroying B walks from C to A and links A to C. In a ring of two the
  // survivor gets null instead of a link to itself, and toggles like a single box again.
  if (before && before->nextInGroup == this) before->nextInGroup = before == nextInGroup ? nullptr : nextInGroup;
  nextInGroup = nullptr;
}

void CheckBox::Draw(Canvas& canvas, const Rect&, uint32_t) {
  uint32_t state = ControlLookState(*this);
  if (classState & ControlChecked) state |= LookChecked;
  if (classState & ControlMixed) state |= LookMixed;
  if (classState & ControlAlternate) state |= LookRadio;
  Rect titleRect = DrawCheckBox(canvas, frame, state);
  CanvasSetColour(&canvas, CheckBoxTextColour(state));
  DrawTextTruncated(&canvas, fontId, titleRect, title.bytes + 1, title.Length(), TextAlignMiddle);
}

void CheckBox::MouseDown(const MouseEvent& event) {
  uint8_t before = classState & ControlPressed;
  flags |= ButtonFlagOf(event.button);
  if (ControlIsActive(*this)) classState |= ControlPressed;
  RepaintBoxAfter(*this, before);
}

void CheckBox::MouseEnter(const MouseEvent&) {
  uint8_t before = classState & ControlPressed;
  flags |= FlagMouseOver;
  // Dragging back onto the box with a button still down presses it again, so that release counts.
  if (!before && AnyButtonDown(*this) && ControlIsActive(*this)) classState |= ControlPressed;
  InvalidateView(this, BoxRect());
  RepaintBoxAfter(*this, before);
}

void CheckBox::MouseLeave(const MouseEvent&) {
  flags &= static_cast<uint16_t>(~FlagMouseOver);
  // Without the pressed bit a release outside changes nothing.
  classState &= static_cast<uint8_t>(~ControlPressed);
  InvalidateView(this, BoxRect());
}

void CheckBox::MouseUp(const MouseEvent& event) {
  // Cleared before the early returns, so the button does not stay marked as down.
  flags &= static_cast<uint16_t>(~ButtonFlagOf(event.button));
  if (!(classState & ControlPressed)) return;
  classState &= static_cast<uint8_t>(~ControlPressed);
  InvalidateView(this, BoxRect());
  if (!(flags & FlagMouseOver)) return;
  if (!nextInGroup) {
    // A mixed box becomes unchecked, as a checked one does; only a box with neither bit becomes
    // checked.
    bool nowChecked = !(classState & (ControlChecked | ControlMixed));
    StoreValue(*this, nowChecked ? ControlChecked : 0);
    flags |= FlagChanged;
    NotifyOwner(this, command, NoticeValueChanged, 0, event.modifiers, nowChecked ? 1 : 0);
    return;
  }
  // Clicking the radio button already chosen changes nothing and sends no notice.
  if (IsChecked() && !IsMixed()) return;
  // A ring is walked at most once round, and a broken one only to its end.
  size_t guard = 0;
  for (CheckBox* other = nextInGroup; other && other != this && guard < RingLimit;
       other = other->nextInGroup, ++guard) {
    // The others are only marked as changed; the box that was clicked sends the single notice,
    // once the whole ring is settled.
    if (StoreValue(*other, 0)) other->flags |= FlagChanged;
  }
  StoreValue(*this, ControlChecked);
  flags |= FlagChanged;
  NotifyOwner(this, command, NoticeValueChanged, 0, event.modifiers, 0);
}

void CheckBox::StateChanged(uint16_t, uint16_t) { UpdateDimmed(*this); }

// Sets this box alone: it sends no notice and does not uncheck the rest of a ring.
bool SetCheckValue(CheckBox* box, uint32_t value) {
  if (!box) RaiseError(ErrInvalidValue);
  return StoreValue(*box, value == 0 ? 0 : value == 2 ? ControlMixed : ControlChecked);
}

void MakeRadioGroup(CheckBox* const* boxes, size_t count) {
  // Every pointer is checked before the first link is made, so a null leaves all the boxes as they
  // were.
  for (size_t i = 0; i < count; ++i) {
    if (!boxes[i]) RaiseError(ErrInvalidValue);
  }
  for (size_t i = 0; i < count; ++i) {
    // The remainder closes the ring: with 3 boxes, box 2 links to (2 + 1) % 3 = 0. A single box
    // gets no ring.
    boxes[i]->nextInGroup = count > 1 ? boxes[(i + 1) % count] : nullptr;
    boxes[i]->classState |= ControlAlternate;
    InvalidateWholeView(boxes[i]);
  }
}

}  // namespace tandrel
