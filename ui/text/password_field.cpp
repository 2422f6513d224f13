/*
 * Keeps a short secret in a fixed byte array that grows at its end or is replaced as a whole;
 * there is no caret to move. Typed and pasted bytes pass through Append, which enforces the limit,
 * and each accepted change then ends in Changed. The stored flag goes with an empty text, so the
 * first byte added replaces it. Content is overwritten with zeros before it is dropped.
 */
#include "ui/text/password_field.h"

#include <algorithm>

#include "ui/draw/canvas.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"
#include "ui/text/text_clipboard.h"
#include "ui/view/key_codes.h"

namespace tandrel {

namespace {
constexpr uint32_t ControlKeys = ModControl | ModCommand | ModControlOrCommand;
constexpr size_t StoredDots = 100;
constexpr int32_t DotPitch = 8;
}  // namespace

const ViewClass& PasswordField::Class() {
  static const ViewClass viewClass{FourCC("PASW"), "PasswordField", &MakeViewOf<PasswordField>};
  return viewClass;
}

PasswordField::PasswordField() { flags |= FlagFocusable; }

PasswordField::~PasswordField() { Wipe(); }

void PasswordField::Destroy() { Wipe(); }

// Overwrites the whole array, not just count_ bytes, and leaves stored_ and the callback to the
// caller. A view taken from Password() points into this array and sees the zeros.
void PasswordField::Wipe() {
  // Through a volatile pointer, so the clearing of a secret is not optimised away.
  volatile uint8_t* p = bytes_.data();
  for (size_t i = 0; i < bytes_.size(); ++i) p[i] = 0;
  count_ = 0;
}

void PasswordField::Changed() {
  if (owner && IsDrawable()) InvalidateWholeView(this);
  // Called last, when bytes_, count_ and stored_ already agree, since the handler may read the
  // field.
  if (onChange) onChange(*this);
}

void PasswordField::SetStored(bool on) {
  Wipe();
  stored_ = on;
  Changed();
}

void PasswordField::Clear() {
  Wipe();
  stored_ = false;
  Changed();
}

void PasswordField::Append(const uint8_t* bytes, size_t length) {
  if (stored_) {
    stored_ = false;
    Wipe();
  }
  // count_ never exceeds the limit, so the subtraction cannot wrap. With 60 bytes held and 10
  // offered, 4 are kept.
  size_t n = std::min(length, PasswordFieldLimit - count_);
  std::copy(bytes, bytes + n, bytes_.begin() + static_cast<ptrdiff_t>(count_));
  count_ += n;
}

void PasswordField::KeyDown(const KeyEvent& event) {
  if (!IsEnabled()) return;
  switch (event.keyCode) {
    case KeyPadClear:
    case KeyEscape:
    case KeyBackspace:
    case KeyFwdDelete:
      Clear();
      return;
    case KeyReturn:
    case KeyPadEnter:
      return;
    default:
      break;
  }
  if (event.modifiers & ControlKeys) {
    if (event.keyCode != KeyA + ('v' - 'a')) return;
    size_t length = 0;
    MemBlock text = CurrentTextClipboard().GetText(&length);
    // Runs before the text is tested, so pasting from a clipboard without text empties the field.
    Wipe();
    stored_ = false;
    if (text) {
      Append(text.get(), length);
      // Clears the whole copy of the clipboard text, including bytes beyond the limit.
      volatile uint8_t* p = text.get();
      for (size_t i = 0; i < length; ++i) p[i] = 0;
    }
    Changed();
    return;
  }
  uint16_t c = event.character;
  // Takes 32 to 255 only; a larger code is dropped, not cut to its low byte.
  if (c == 0 || c > 0xFF || c < 32) return;
  if (count_ >= PasswordFieldLimit && !stored_) return;
  uint8_t byte = static_cast<uint8_t>(c);
  Append(&byte, 1);
  Changed();
}

void PasswordField::KeyRepeat(const KeyEvent& event) { KeyDown(event); }

void PasswordField::StateChanged(uint16_t oldFlags, uint16_t newFlags) {
  if (((oldFlags ^ newFlags) & (StateMask | FlagEnabled)) && owner && IsDrawable()) InvalidateWholeView(this);
}

void PasswordField::Draw(Canvas& canvas, const Rect& update, uint32_t) {
  uint32_t state = ((IsEnabled() && IsLive()) ? 0 : LookDisabled) | (IsFocused() ? LookFocused : 0);
  Rect saved = CanvasGetClip(&canvas);
  CanvasIntersectClip(&canvas, RectIntersect(update, frame));
  Rect inner = DrawTextFieldFrame(canvas, frame, state);
  // Eight pixels stay free on each side: a width of 100 gives 84 / 8 = 10 dots. The max keeps a
  // narrow frame from turning into a huge unsigned number.
  size_t fit = static_cast<size_t>(std::max((RectWidth(frame) - 16) / DotPitch, 0));
  size_t dots = std::min(stored_ ? StoredDots : count_, fit);
  CanvasSetColour(&canvas, LookColour(PasswordDotEntry));
  int32_t cy = frame.top + RectHeight(frame) / 2;
  (void)inner;
  for (size_t i = 0; i < dots; ++i) {
    // A round dot of five pixels: a plus of three and a square of three.
    int32_t x = frame.left + 8 + static_cast<int32_t>(i) * DotPitch;
    CanvasFillRect(&canvas, {x, cy - 1, x + 5, cy + 2});
    CanvasFillRect(&canvas, {x + 1, cy - 2, x + 4, cy + 3});
  }
  if (IsFocused() && IsEnabled()) {
    // Where the next byte goes.
    int32_t x = frame.left + 8 + static_cast<int32_t>(std::min(dots, fit)) * DotPitch;
    // When more bytes are held than fit, the caret stays after the last dot shown.
    if (x < inner.right - 1) {
      CanvasSetColour(&canvas, LookColour(14));
      CanvasFillRect(&canvas, {x, cy - 6, x + 1, cy + 7});
    }
  }
  CanvasSetClip(&canvas, saved);
}

PasswordField* CreatePasswordField(ViewOwner* owner, const Rect& frame, uint32_t options) {
  return CreateView<PasswordField>(owner, frame, options);
}

}  // namespace tandrel
