/*
 * Draws a titled frame around other controls. Init fills the title and box flags from template
 * data, Draw measures the title so that the frame can make room for it, and StateChanged keeps the
 * dimmed bit current for the next Draw.
 */
#include "ui/controls/group_box.h"

#include "ui/controls/control_state.h"
#include "ui/controls/push_button.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"

namespace tandrel {

const ViewClass& GroupBox::Class() {
  static const ViewClass viewClass{FourCC("BOX!"), "GroupBox", &MakeViewOf<GroupBox>};
  return viewClass;
}

void GroupBox::Init(const uint8_t* data, size_t length) {
  ClassData d(data, length);
  if (!d.Has(0, 12)) return;
  size_t k = d.U8(11);
  const uint8_t* text = d.Bytes(12, k);
  // Fields are stored only once the whole title is known to fit, so a short record leaves the box
  // as it was.
  if (!text) return;
  style = d.U16(8);
  boxFlags = d.U8(10);
  StoreTitle(title, text, k);
}

void GroupBox::Draw(Canvas& canvas, const Rect&, uint32_t) {
  uint32_t state = ControlLookState(*this) & LookDisabled;
  if (boxFlags & GroupBoxAlternate) state |= LookAlternate;
  int32_t width = title.Length() ? TextWidth(fontId, title.bytes + 1, title.Length()) + 4 : 0;
  Rect titleRect = DrawGroupBox(canvas, frame, state, width);
  if (!title.Length() || RectWidth(frame) < 55) return;
  CanvasSetColour(&canvas, LookColour(5));
  // The title ends at least 10 pixels before the right edge: with frame.right at 200 it is cut at
  // 190.
  titleRect.right = std::min(titleRect.right, frame.right - 10);
  DrawTextTruncated(&canvas, fontId, titleRect, title.bytes + 1, title.Length(), TextAlignCentre | TextAlignMiddle);
}

void GroupBox::StateChanged(uint16_t, uint16_t) { UpdateDimmed(*this); }

}  // namespace tandrel
