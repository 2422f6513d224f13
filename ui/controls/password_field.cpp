/*
 * Collects secret bytes from typing, pasting or SetPasswordText and draws a row of dots in their
 * place. Edits wipe or extend the buffer first and then call Changed once, so the callback sees
 * the finished state. A stored password is only a flag: the buffer stays empty and the dots stand
 * for it. Clear resets bytes, count and flag together but does not call Changed; that is left to
 * its caller.
 */
#include "ui/controls/password_field.h"

#include <algorithm>
#include <cstring>

#include "base/error.h"
#include "ui/controls/control_state.h"
#include "ui/draw/canvas.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"
#include "ui/look/part_drawing.h"
#include "ui/view/key_codes.h"

namespace tandrel {

namespace {

constexpr int32_t DotPitch = 8;
constexpr int32_t DotInset = 8;
constexpr int32_t DotSize = 5;

// Not optimised away as a dead store: the bytes are a secret.
void Wipe(uint8_t* p, size_t n) {
  volatile uint8_t* v = p;
  while (n--) *v++ = 0;
}

}  // namespace

PasswordField::PasswordField() {
  flags |= FlagFocusable;
  // Replacing this callback also replaces the repaint, so a substitute has to invalidate the view
  // itself.
  changed = [](PasswordField& field) { InvalidateWholeView(&field); };
}

const ViewClass& PasswordField::Class() {
  static const ViewClass viewClass{FourCC("PASW"), "PasswordField", &MakeViewOf<PasswordField>};
  return viewClass;
}

void PasswordField::Destroy() { Wipe(bytes, sizeof bytes); }

void PasswordField::Clear() {
  Wipe(bytes, sizeof bytes);
  count = 0;
  stored = false;
}

void PasswordField::Changed() {
  if (changed) changed(*this);
}

size_t PasswordField::DotsShown() const {
  // The 16 pixels are an 8-pixel inset at each side: a width of 100 gives 84 / 8 = 10 dots.
  // Clamping at 0 comes before the cast, as a negative value would turn into a huge size_t.
  size_t fit = static_cast<size_t>(std::max((RectWidth(frame) - 16) / DotPitch, 0));
  return std::min(stored ? PasswordStoredDots : count, fit);
}

void PasswordField::Draw(Canvas& canvas, const Rect&, uint32_t) {
  uint32_t state = ControlLookState(*this) & LookDisabled;
  if (IsFocused()) state |= LookFocused;
  FillElement(canvas, DrawTextFieldFrame(canvas, frame, state), 10);
  CanvasSetColour(&canvas, LookColour(11));
  int32_t top = frame.top + (RectHeight(frame) - DotSize) / 2;
  size_t dots = DotsShown();
  for (size_t i = 0; i < dots; ++i) {
    int32_t left = frame.left + DotInset + static_cast<int32_t>(i) * DotPitch;
    // A round dot: a plus of rows, the corners left out.
    CanvasFillRect(&canvas, Rect{left + 1, top, left + DotSize - 1, top + DotSize});
    CanvasFillRect(&canvas, Rect{left, top + 1, left + DotSize, top + DotSize - 1});
  }
}

void PasswordField::KeyDown(const KeyEvent& event) {
  switch (event.keyCode) {
    case KeyPadClear:
    case KeyEscape:
    case KeyBackspace:
    case KeyFwdDelete:
      // Any of these keys empties the whole field; Backspace does not remove a single byte, as the
      // user cannot see which one would go.
      Clear();
      Changed();
      return;
    case KeyReturn:
    case KeyPadEnter:
      return;  // the container's
    default:
      break;
  }
  if (event.modifiers & (ModControl | ModCommand)) {
    // Computes the key code for V as 21 past KeyA. Other Control or Command combinations end here
    // and type nothing.
    if (event.keyCode != KeyA + ('V' - 'A')) return;
    uint8_t pasted[PasswordMax];
    size_t n = ControlClipboardGet(pasted, sizeof pasted);
    // Pasting replaces the contents instead of adding to them, so an empty clipboard leaves an
    // empty field.
    Clear();
    std::memcpy(bytes, pasted, n);
    count = n;
    // The stack copy is wiped too, or the secret would linger there after the return.
    Wipe(pasted, sizeof pasted);
    Changed();
    return;
  }
  // Each character takes one byte, so codes above 0xFF are ignored.
  if (!event.character || event.character > 0xFF) return;
  // The first typed character drops the stored state: 100 dots become one.
  if (stored) Clear();
  if (count >= PasswordMax) return;
  bytes[count++] = static_cast<uint8_t>(event.character);
  Changed();
}

void PasswordField::StateChanged(uint16_t oldFlags, uint16_t newFlags) {
  UpdateDimmed(*this);
  if ((oldFlags ^ newFlags) & StateFocused) InvalidateWholeView(this);
}

PasswordField* CreatePasswordField(ViewOwner* owner, const Rect& frame, uint32_t options) {
  auto* field = CreateView<PasswordField>(owner, frame, options);
  UpdateDimmed(*field);
  return field;
}

void SetPasswordText(PasswordField* field, const uint8_t* text, size_t length) {
  if (!field) RaiseError(ErrInvalidValue);
  field->Clear();
  if (text && length) {
    // Longer text is cut to its first 64 bytes.
    field->count = std::min(length, PasswordMax);
    std::memcpy(field->bytes, text, field->count);
  }
  field->Changed();
}

const uint8_t* GetPasswordText(PasswordField* field, size_t* count) {
  if (!field) RaiseError(ErrInvalidValue);
  if (count) *count = field->count;
  // Points into the field itself, so later edits show through it. Use the count for the length: a
  // full field has no terminating zero.
  return field->bytes;
}

void SetPasswordStored(PasswordField* field) {
  if (!field) RaiseError(ErrInvalidValue);
  field->Clear();
  field->stored = true;
  field->Changed();
}

bool IsPasswordStored(PasswordField* field) {
  if (!field) RaiseError(ErrInvalidValue);
  return field->stored;
}

}  // namespace tandrel
