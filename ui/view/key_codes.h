// Key codes: one byte per key, the same on every keyboard layout, and the
// characters the keys give on a US layout (used to match shortcuts).
#pragma once

#include <cstdint>
#include <string>

namespace tandrel {

enum KeyCode : uint16_t {
  KeyNone = 0,
  KeyPad0 = 0x10,  // to 0x19
  KeyPadClear = 0x1A,
  KeyPadEquals = 0x1B,
  KeyPadSlash = 0x1C,
  KeyPadAsterisk = 0x1D,
  KeyPadDash = 0x1E,
  KeyPadPlus = 0x1F,
  KeyPadEnter = 0x20,
  KeyPadPoint = 0x21,
  Key0 = 0x30,  // to 0x39
  KeyA = 0x41,  // to 0x5A
  KeyHyphen = 0x60,
  KeyEquals = 0x61,
  KeyLeftBracket = 0x62,
  KeyRightBracket = 0x63,
  KeyBackslash = 0x64,
  KeySemicolon = 0x65,
  KeyQuote = 0x66,
  KeyComma = 0x67,
  KeyPeriod = 0x68,
  KeySlash = 0x69,
  KeyGrave = 0x6A,
  KeyTab = 0x70,
  KeyReturn = 0x71,
  KeySpace = 0x72,
  KeyHome = 0x80,
  KeyEnd = 0x81,
  KeyPageUp = 0x82,
  KeyPageDown = 0x83,
  KeyUp = 0x84,
  KeyDown = 0x85,
  KeyLeft = 0x86,
  KeyRight = 0x87,
  KeyEscape = 0x90,
  KeyBackspace = 0x91,
  KeyInsert = 0x92,
  KeyFwdDelete = 0x93,
  KeyPower = 0x94,
  KeyCapsLock = 0xA0,
  KeyLeftShift = 0xA1,
  KeyRightShift = 0xA2,
  KeyLeftControl = 0xA3,
  KeyRightControl = 0xA4,
  KeyLeftAlt = 0xA5,
  KeyRightAlt = 0xA6,
  KeyLeftCommand = 0xA7,
  KeyRightCommand = 0xA8,
  KeyF1 = 0xB0,  // to 0xC7 (F24)
};

// The character a key gives without modifiers (letters in lower case; Return and
// keypad Enter 13, Tab 9), or 0 for a key that types none.
uint8_t KeyUnshiftedChar(uint16_t keyCode);

// KeyName options.
enum : uint32_t {
  KeyNameShort = 0x1,     // "Cmd-", "Ctl-", "Shft-", "Caps-" prefixes
  KeyNameOmitUnknown = 0x2,  // nothing for a key without a name, instead of "Unknown"
};
// The modifier prefixes (Command, Control, Alt, Shift, Caps Lock, in that order) and
// the key's name: "A", "nkp7", "F12", "PageUp", "Escape". A key without a name is
// "Unknown", or with KeyNameOmitUnknown gives an empty text.
std::string KeyName(uint16_t keyCode, uint32_t modifiers, uint32_t options);

}  // namespace tandrel
