// What the standard controls share: the class-state bits, the dimming rule, the one
// look state word a control hands to the appearance, and a reader of template class
// data that checks every bound (templates are outside input).
#pragma once

#include <cstddef>
#include <cstdint>

#include "ui/view/view.h"

namespace tandrel {

// Class-state bits of the clickable controls.
enum : uint8_t {
  ControlPressed = 0x01,    // drawn pushed in; a pop-up button's menu is open
  ControlDimmed = 0x02,     // not both enabled and live
  ControlFocused = 0x04,    // text-like controls
  ControlChecked = 0x08,    // check boxes
  ControlMixed = 0x10,      // check boxes
  ControlAlternate = 0x20,  // default button, radio look, the slider's other thumb
};

// Enabled and live: the controls take input only then.
inline bool ControlIsActive(const View& view) {
  return (view.flags & (FlagEnabled | StateLive)) == (FlagEnabled | StateLive);
}

// The dimming rule every control's StateChanged applies: dimmed unless enabled and
// live, repainted when that changes. Returns whether the dimmed bit changed.
bool UpdateDimmed(View& view);

// The look state word for the control's frame: pressed, hovered (under the pointer
// and not pressed), focused, disabled and, for buttons, default.
uint32_t ControlLookState(const View& view);

// Sets or clears class-state bits; repaints the whole view when they change.
bool SetClassState(View& view, uint8_t mask, uint8_t value);

// The mouse button flag of a button number (1 to 3), 0 for any other.
uint16_t ButtonFlagOf(uint8_t button);
// Some mouse button went down in the view and is still down.
inline bool AnyButtonDown(const View& view) {
  return view.flags & (FlagButton1Down | FlagButton2Down | FlagButton3Down);
}

// Big-endian fields of a class data block; every read is checked against its length.
class ClassData {
 public:
  ClassData(const uint8_t* data, size_t length) : data_(data), length_(data ? length : 0) {}
  size_t Length() const { return length_; }
  bool Has(size_t offset, size_t count) const { return offset <= length_ && count <= length_ - offset; }
  uint8_t U8(size_t offset) const;
  uint16_t U16(size_t offset) const;
  uint32_t U32(size_t offset) const;
  // Pointer to count bytes at offset, null when they do not fit.
  const uint8_t* Bytes(size_t offset, size_t count) const;

 private:
  const uint8_t* data_;
  size_t length_;
};

// The system clipboard's text, reached through the window layer once it offers one;
// until a sink is installed nothing is put and nothing is found.
using ClipboardPutFunction = void (*)(const uint8_t* text, size_t length);
using ClipboardGetFunction = size_t (*)(uint8_t* buffer, size_t capacity);
void SetControlClipboard(ClipboardPutFunction put, ClipboardGetFunction get);
void ControlClipboardPut(const uint8_t* text, size_t length);
// Up to capacity bytes of the clipboard's text; the count copied.
size_t ControlClipboardGet(uint8_t* buffer, size_t capacity);

}  // namespace tandrel
