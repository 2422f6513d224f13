/*
 * Draws a titled button and turns a press and release over it into a notice to its owner. The
 * mouse handlers go through free functions that work on any View and share two fields: view.flags
 * records which buttons are down and whether the pointer is over, classState holds the highlight
 * in ControlPressed. A click counts only if ControlPressed is still set at release, so a press, or
 * a drag back in, has to come first.
 */
#include "ui/controls/push_button.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "ui/controls/control_state.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/control_look.h"

namespace tandrel {

const ViewClass& PushButton::Class() {
  static const ViewClass viewClass{FourCC("BUTN"), "PushButton", &MakeViewOf<PushButton>};
  return viewClass;
}

// Byte 0 holds the length, so the limit has to be applied before the cast: 300 cast unlimited
// would store 44. Null text gives an empty title.
void StoreTitle(PString& title, const uint8_t* text, size_t length) {
  if (!text) length = 0;
  length = std::min(length, PStringMax);
  title.bytes[0] = static_cast<uint8_t>(length);
  if (length) std::memcpy(title.bytes + 1, text, length);
}

PushButton* CreatePushButton(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command,
                             const uint8_t* title, size_t length, uint16_t style, uint32_t fontId) {
  auto* button = CreateView<PushButton>(owner, frame, options);
  button->command = command;
  StoreTitle(button->title, title, length);
  button->style = style;
  button->fontId = fontId;
  // Dormant until its owner makes it live.
  UpdateDimmed(*button);
  return button;
}

void SetButtonTitle(PushButton* button, const uint8_t* text, size_t length, uint16_t style) {
  if (!button) RaiseError(ErrInvalidValue);
  StoreTitle(button->title, text, length);
  button->style = style;
  InvalidateWholeView(button);
}

void PushButton::Init(const uint8_t* data, size_t length) {
  ClassData d(data, length);
  if (!d.Has(0, 12)) return;
  size_t k = d.U8(11);
  const uint8_t* text = d.Bytes(12, k);
  // Leaving before the first assignment means style, default bit and title are taken together or
  // not at all.
  if (!text) return;
  style = d.U16(8);
  if (d.U8(10) & 0x01) classState |= ControlAlternate;
  StoreTitle(title, text, k);
}

void PushButton::Draw(Canvas& canvas, const Rect&, uint32_t) {
  uint32_t state = ControlLookState(*this);
  if (classState & ControlAlternate) state |= LookDefault;
  Rect face = DrawButton(canvas, frame, state);
  CanvasSetColour(&canvas, ButtonTextColour(state));
  DrawTextTruncated(&canvas, fontId, face, title.bytes + 1, title.Length(), TextAlignCentre | TextAlignMiddle);
}

void PressControl(View& view, const MouseEvent& event) {
  // Recorded before the active test, so an inactive control also has its button marked as down
  // until ReleaseControl clears it.
  view.flags |= ButtonFlagOf(event.button);
  if (ControlIsActive(view)) SetClassState(view, ControlPressed, ControlPressed);
}

void EnterControl(View& view, const MouseEvent&) {
  view.flags |= FlagMouseOver;
  // Dragging back in highlights the control again.
  if (!(view.classState & ControlPressed) && AnyButtonDown(view) && ControlIsActive(view))
    SetClassState(view, ControlPressed, ControlPressed);
  else
    InvalidateWholeView(&view);  // the hover tint
}

void LeaveControl(View& view, const MouseEvent&) {
  view.flags &= static_cast<uint16_t>(~FlagMouseOver);
  if (!SetClassState(view, ControlPressed, 0)) InvalidateWholeView(&view);
}

// The button flag is cleared even when the release does not count. With two buttons held, the
// first release clears ControlPressed and the second returns false, unless the pointer left and
// came back in between.
bool ReleaseControl(View& view, const MouseEvent& event) {
  view.flags &= static_cast<uint16_t>(~ButtonFlagOf(event.button));
  if (!(view.classState & ControlPressed)) return false;
  SetClassState(view, ControlPressed, 0);
  return (view.flags & FlagMouseOver) != 0;
}

void PushButton::MouseDown(const MouseEvent& event) { PressControl(*this, event); }
void PushButton::MouseEnter(const MouseEvent& event) { EnterControl(*this, event); }
void PushButton::MouseLeave(const MouseEvent& event) { LeaveControl(*this, event); }

void PushButton::MouseUp(const MouseEvent& event) {
  if (!ReleaseControl(*this, event)) return;
  // The highlight is already off when the owner hears of the click, and nothing here touches the
  // button afterwards.
  NotifyOwner(this, command, (event.modifiers & ModAlt) ? NoticeAltAction : NoticeAction, 0, event.modifiers,
              event.button);
}

void PushButton::StateChanged(uint16_t, uint16_t) { UpdateDimmed(*this); }

}  // namespace tandrel
