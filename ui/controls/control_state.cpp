/*
 * Keeps the controls' class-state bits and turns them into the look word used for drawing.
 * UpdateDimmed goes through SetClassState, which repaints the view only on a real change, and
 * ControlLookState reads the bits back when the control draws. ClassData reads template fields,
 * and clipboard text passes through two installed function pointers.
 */
#include "ui/controls/control_state.h"

#include "base/byte_order.h"
#include "ui/look/look_state.h"

namespace tandrel {

bool UpdateDimmed(View& view) {
  uint8_t dimmed = ControlIsActive(view) ? 0 : ControlDimmed;
  return SetClassState(view, ControlDimmed, dimmed);
}

uint32_t ControlLookState(const View& view) {
  uint32_t state = 0;
  if (view.classState & ControlPressed) state |= LookPressed;
  if (view.classState & ControlDimmed) state |= LookDisabled;
  if (view.classState & ControlFocused) state |= LookFocused;
  // A pressed or disabled control gets no hover look even while the pointer is over it.
  if ((view.flags & FlagMouseOver) && !(state & (LookPressed | LookDisabled))) state |= LookHovered;
  return state;
}

bool SetClassState(View& view, uint8_t mask, uint8_t value) {
  // Bits of value outside mask are ignored: state 0x06 with mask and value 0x01 becomes 0x07.
  uint8_t next = static_cast<uint8_t>((view.classState & ~mask) | (value & mask));
  if (next == view.classState) return false;
  view.classState = next;
  InvalidateWholeView(&view);
  return true;
}

uint16_t ButtonFlagOf(uint8_t button) {
  switch (button) {
    case 1: return FlagButton1Down;
    case 2: return FlagButton2Down;
    case 3: return FlagButton3Down;
    default: return 0;
  }
}

// A field that does not fit reads as 0, just like a stored zero: in a 12-byte block U32(8) reads
// the last four bytes, while U32(9) gives 0.
uint8_t ClassData::U8(size_t offset) const { return Has(offset, 1) ? data_[offset] : 0; }
uint16_t ClassData::U16(size_t offset) const { return Has(offset, 2) ? ReadU16BE(data_ + offset) : 0; }
uint32_t ClassData::U32(size_t offset) const { return Has(offset, 4) ? ReadU32BE(data_ + offset) : 0; }
const uint8_t* ClassData::Bytes(size_t offset, size_t count) const {
  return Has(offset, count) ? data_ + offset : nullptr;
}

namespace {
ClipboardPutFunction clipboardPut = nullptr;
ClipboardGetFunction clipboardGet = nullptr;
}  // namespace

void SetControlClipboard(ClipboardPutFunction put, ClipboardGetFunction get) {
  clipboardPut = put;
  clipboardGet = get;
}
void ControlClipboardPut(const uint8_t* text, size_t length) {
  // An empty text is not passed on to the sink.
  if (clipboardPut && length) clipboardPut(text, length);
}
size_t ControlClipboardGet(uint8_t* buffer, size_t capacity) {
  return clipboardGet ? clipboardGet(buffer, capacity) : 0;
}

}  // namespace tandrel
