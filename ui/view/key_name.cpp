/*
 * Finds the display name of a key and writes it, after its modifier prefixes, into the caller's
 * buffer. KeyCodeName tries one array per contiguous block of codes through From, using the
 * distance from the block's first code as the index, so the arrays must keep the order of KeyCode.
 * KeyName copies the pieces through a local helper that stops at the capacity. The names are
 * string literals, so nothing is allocated or freed.
 */
#include "ui/view/key_name.h"

#include <cstring>

#include "ui/view/key_codes.h"
#include "ui/view/view_events.h"

namespace tandrel {

namespace {

constexpr const char* KeypadNames[] = {"Keypad 0", "Keypad 1", "Keypad 2", "Keypad 3", "Keypad 4",
                                       "Keypad 5", "Keypad 6", "Keypad 7", "Keypad 8", "Keypad 9",
                                       "Clear",    "Keypad =", "Keypad /", "Keypad *", "Keypad -",
                                       "Keypad +", "Enter",    "Keypad ."};
constexpr const char* DigitNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
constexpr const char* LetterNames[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                       "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};
constexpr const char* PunctuationNames[] = {"-", "=", "[", "]", "\\", ";", "'", ",", ".", "/", "`"};
constexpr const char* WhitespaceNames[] = {"Tab", "Return", "Space"};
constexpr const char* MovementNames[] = {"Home",     "End",        "Page Up",    "Page Down",
                                         "Up Arrow", "Down Arrow", "Left Arrow", "Right Arrow"};
constexpr const char* EditNames[] = {"Escape", "Backspace", "Insert", "Delete", "Power"};
constexpr const char* ModifierNames[] = {"Caps Lock",     "Left Shift", "Right Shift",  "Left Control",
                                         "Right Control", "Left Alt",   "Right Alt",    "Left Command",
                                         "Right Command"};
constexpr const char* FunctionNames[] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                         "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                         "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};

// The first test keeps the subtraction from wrapping for codes below the block. In the keypad
// block, 0x17 gives index 7, "Keypad 7", while 0x22 gives 18, equal to N, and so null.
template <size_t N>
const char* From(const char* const (&names)[N], uint16_t first, uint16_t code) {
  return code >= first && size_t{code} - first < N ? names[code - first] : nullptr;
}

struct Prefix {
  uint32_t bit;
  const char* longText;
  const char* shortText;
};
// The order of the rows is the order of the prefixes in the text.
constexpr Prefix Prefixes[] = {{ModCommand, "Command-", "Cmd-"},
                               {ModControl, "Control-", "Ctl-"},
                               {ModAlt, "Alt-", "Alt-"},
                               {ModShift, "Shift-", "Shft-"},
                               {ModCapsLock, "CapsLock-", "Caps-"}};

}  // namespace

const char* KeyCodeName(uint16_t code) {
  // The blocks do not overlap, so at most one lookup gives a name.
  for (const char* name : {From(KeypadNames, KeyPad0, code), From(DigitNames, Key0, code),
                           From(LetterNames, KeyA, code), From(PunctuationNames, KeyHyphen, code),
                           From(WhitespaceNames, KeyTab, code), From(MovementNames, KeyHome, code),
                           From(EditNames, KeyEscape, code), From(ModifierNames, KeyCapsLock, code),
                           From(FunctionNames, KeyF1, code)})
    if (name) return name;
  return nullptr;
}

size_t KeyName(uint16_t keyCode, uint32_t modifiers, char* buffer, size_t capacity, uint32_t options) {
  const char* name = KeyCodeName(keyCode);
  if (!name) {
    if (options & KeyNameNothingElse) return 0;
    name = "Unknown";
  }
  size_t used = 0;
  auto put = [&](const char* text) {
    size_t n = std::strlen(text);
    // The used length never passes capacity, so the subtraction cannot wrap. With room for 8,
    // "Shift-" takes 6 and "F12" is cut to "F1"; a result equal to capacity may therefore be a cut
    // name.
    if (n > capacity - used) n = capacity - used;
    if (n) std::memcpy(buffer + used, text, n);
    used += n;
  };
  // The helper captures capacity by reference, so a null buffer means no room: nothing is copied
  // and the result is 0, not the length needed.
  if (!buffer) capacity = 0;
  for (const Prefix& prefix : Prefixes)
    if (modifiers & prefix.bit) put((options & KeyNameShort) ? prefix.shortText : prefix.longText);
  put(name);
  return used;
}

}  // namespace tandrel
