/*
 * Turns SDL's key presses, releases and text input into the program's key events. KeyTranslator
 * walks the events in order and hands a press, with the text event right behind it, to
 * TranslateKeyDown, which takes the key code from the scancode and the character from the text, or
 * from the US table under Control and for a few control keys. The character of a press is kept by
 * scancode between calls, because SDL's release events carry no text. Apart from that array and
 * SDL's modifier state, read for lone text, results depend on the arguments alone.
 */
#include "ui/platform/sdl/sdl_keys.h"

#include <string>

#include "base/text_encoding.h"
#include "ui/platform/key_state.h"

namespace tandrel {

namespace {

// A key outside the ranges needs a row here to get a key code at all, even when it gives no
// character; both characters are then 0.
struct ScancodeKey {
  SDL_Scancode scancode;
  uint16_t keyCode;
  char plain;    // on a US keyboard, 0 for none
  char shifted;
};

// Keys whose code does not follow from a range.
constexpr ScancodeKey FixedKeys[] = {
    {SDL_SCANCODE_RETURN, 0x71, '\r', '\r'},
    {SDL_SCANCODE_ESCAPE, 0x90, 27, 27},
    {SDL_SCANCODE_BACKSPACE, 0x91, 8, 8},
    {SDL_SCANCODE_TAB, 0x70, '\t', '\t'},
    {SDL_SCANCODE_SPACE, 0x72, ' ', ' '},
    {SDL_SCANCODE_MINUS, 0x60, '-', '_'},
    // The main equals-plus key shares its code with the keypad's plus.
    {SDL_SCANCODE_EQUALS, 0x1F, '=', '+'},
    {SDL_SCANCODE_LEFTBRACKET, 0x62, '[', '{'},
    {SDL_SCANCODE_RIGHTBRACKET, 0x63, ']', '}'},
    {SDL_SCANCODE_BACKSLASH, 0x64, '\\', '|'},
    {SDL_SCANCODE_NONUSHASH, 0x64, '\\', '|'},
    {SDL_SCANCODE_SEMICOLON, 0x65, ';', ':'},
    {SDL_SCANCODE_APOSTROPHE, 0x66, '\'', '"'},
    {SDL_SCANCODE_GRAVE, 0x6A, '`', '~'},
    {SDL_SCANCODE_COMMA, 0x67, ',', '<'},
    {SDL_SCANCODE_PERIOD, 0x68, '.', '>'},
    {SDL_SCANCODE_SLASH, 0x69, '/', '?'},
    {SDL_SCANCODE_CAPSLOCK, 0xA0, 0, 0},
    {SDL_SCANCODE_INSERT, 0x92, 0, 0},
    {SDL_SCANCODE_HELP, 0x92, 0, 0},
    {SDL_SCANCODE_HOME, 0x80, 0, 0},
    {SDL_SCANCODE_END, 0x81, 0, 0},
    {SDL_SCANCODE_PAGEUP, 0x82, 0, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x83, 0, 0},
    {SDL_SCANCODE_UP, 0x84, 0, 0},
    {SDL_SCANCODE_DOWN, 0x85, 0, 0},
    {SDL_SCANCODE_LEFT, 0x86, 0, 0},
    {SDL_SCANCODE_RIGHT, 0x87, 0, 0},
    {SDL_SCANCODE_DELETE, 0x93, 0, 0},
    {SDL_SCANCODE_POWER, 0x94, 0, 0},
    {SDL_SCANCODE_CLEAR, 0x1A, 0, 0},
    {SDL_SCANCODE_KP_EQUALS, 0x1B, '=', '='},
    {SDL_SCANCODE_KP_DIVIDE, 0x1C, '/', '/'},
    {SDL_SCANCODE_KP_MULTIPLY, 0x1D, '*', '*'},
    {SDL_SCANCODE_KP_MINUS, 0x1E, '-', '-'},
    {SDL_SCANCODE_KP_PLUS, 0x1F, '+', '+'},
    {SDL_SCANCODE_KP_ENTER, 0x20, '\r', '\r'},
    {SDL_SCANCODE_LSHIFT, 0xA1, 0, 0},
    {SDL_SCANCODE_RSHIFT, 0xA2, 0, 0},
    {SDL_SCANCODE_LCTRL, 0xA3, 0, 0},
    {SDL_SCANCODE_RCTRL, 0xA4, 0, 0},
    {SDL_SCANCODE_LALT, 0xA5, 0, 0},
    {SDL_SCANCODE_RALT, 0xA6, 0, 0},
    {SDL_SCANCODE_LGUI, 0xA7, 0, 0},
    {SDL_SCANCODE_RGUI, 0xA8, 0, 0},
};

// Null for a scancode without a row. Letters and digits have none, so both callers must test those
// ranges before they come here.
const ScancodeKey* FindFixed(SDL_Scancode scancode) {
  for (const ScancodeKey& key : FixedKeys)
    if (key.scancode == scancode) return &key;
  return nullptr;
}

// Keypad 1 to 9, then 0 and the point, as SDL orders them: the digit or point with
// Num Lock, the navigation key without.
constexpr uint16_t KeypadNavigation[11] = {0x81, 0x85, 0x83, 0x86, 0x1A, 0x87, 0x80, 0x84, 0x82, 0x92, 0x93};

// Indexed by the digit's value, not by the key's place on the keyboard: 0 gives ')', 2 gives '@'.
const char ShiftedDigits[] = ")!@#$%^&*(";

// Callers subtract SDL_SCANCODE_KP_1 once this is true, which leaves an index from 0 to 10, the
// bounds of KeypadNavigation.
bool IsKeypadDigitOrPoint(SDL_Scancode scancode) {
  return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD;
}

// The byte length of the UTF-8 sequence its lead byte starts, 0 for a stray byte.
size_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  // 0x80 to 0xBF only continue a sequence, and 0xC0 and 0xC1 could only start overlong forms, so
  // these all fall through to 0.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  // Leads above 0xF4 would encode values past U+10FFFF.
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Splits UTF-8 text into its characters in Windows-1252: 0 for one the code page
// lacks or a malformed sequence (which then counts one byte).
template <class Each>
void EachCharacter(std::string_view text, Each&& each) {
  size_t at = 0;
  std::string converted;
  while (at < text.size()) {
    size_t length = Utf8SequenceLength(static_cast<uint8_t>(text[at]));
    uint16_t character = 0;
    // The length tests come first so that only a complete sequence is cut out and converted. The
    // bytes E2 82 AC, the euro sign, become the single byte 0x80.
    if (length == 0 || at + length > text.size() || !Win1252FromUtf8(text.substr(at, length), converted) ||
        converted.size() != 1) {
      // A stray or cut-off lead advances one byte, so the loop cannot stall. A sequence of full
      // length that does not convert is skipped whole and gives one 0, not one per byte.
      length = length == 0 || at + length > text.size() ? 1 : length;
    } else {
      character = static_cast<uint8_t>(converted[0]);
    }
    each(character);
    at += length;
  }
}

// A flag marks the first character, because 0 is itself a possible result: testing for 0 would let
// a later character take the place of one the code page lacks.
uint16_t FirstCharacter(std::string_view text) {
  uint16_t first = 0;
  bool seen = false;
  EachCharacter(text, [&](uint16_t character) {
    if (!seen) first = character;
    seen = true;
  });
  return first;
}

}  // namespace

// Letters and digits get their upper-case ASCII codes whatever Shift says: SDL_SCANCODE_C gives
// 0x41 + 2 = 0x43. The fixed table is the last resort.
uint16_t KeyCodeFromScancode(SDL_Scancode scancode, bool numLock) {
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<uint16_t>(0x41 + (scancode - SDL_SCANCODE_A));
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    return static_cast<uint16_t>(0x31 + (scancode - SDL_SCANCODE_1));
  // SDL numbers the 0 key after 9, so it cannot join the range above.
  if (scancode == SDL_SCANCODE_0) return 0x30;
  if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    return static_cast<uint16_t>(0xB0 + (scancode - SDL_SCANCODE_F1));
  // SDL's F13 does not follow F12 directly, hence a second range; the codes themselves run on, F12
  // being 0xBB and F13 0xBC.
  if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    return static_cast<uint16_t>(0xBC + (scancode - SDL_SCANCODE_F13));
  if (IsKeypadDigitOrPoint(scancode)) {
    const int index = scancode - SDL_SCANCODE_KP_1;
    if (!numLock) return KeypadNavigation[index];
    // Keypad 1 to 9 give 0x11 to 0x19; index 9 is keypad 0 and index 10 the point.
    if (index < 9) return static_cast<uint16_t>(0x11 + index);
    return index == 9 ? 0x10 : 0x21;
  }
  const ScancodeKey* key = FindFixed(scancode);
  return key ? key->keyCode : 0;
}

// SDL's masks cover the left and right key of each pair, so either one sets the bit.
uint32_t KeyModifiersFromSdl(uint16_t sdlModifiers) {
  uint32_t held = 0;
  if (sdlModifiers & KMOD_CTRL) held |= HeldControl | HeldControlOrCommand;
  if (sdlModifiers & KMOD_ALT) held |= HeldAlt;
  if (sdlModifiers & KMOD_CAPS) held |= HeldCapsLock;
  if (sdlModifiers & KMOD_SHIFT) held |= HeldShift;
  if (sdlModifiers & KMOD_GUI) held |= HeldWindows | HeldControlOrCommand;
  return held;
}

uint16_t UsCharacterOfScancode(SDL_Scancode scancode, uint16_t sdlModifiers) {
  const bool shift = (sdlModifiers & KMOD_SHIFT) != 0;
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
    // Shift and Caps Lock cancel each other: with both on, the letter is lower case.
    const bool upper = shift != ((sdlModifiers & KMOD_CAPS) != 0);
    return static_cast<uint16_t>((upper ? 'A' : 'a') + (scancode - SDL_SCANCODE_A));
  }
  if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
    const int digit = scancode == SDL_SCANCODE_0 ? 0 : 1 + (scancode - SDL_SCANCODE_1);
    return static_cast<uint16_t>(shift ? ShiftedDigits[digit] : '0' + digit);
  }
  if (IsKeypadDigitOrPoint(scancode)) {
    // Without Num Lock these are navigation keys and give no character, matching the key codes
    // KeyCodeFromScancode picks.
    if (!(sdlModifiers & KMOD_NUM)) return 0;
    const int index = scancode - SDL_SCANCODE_KP_1;
    return static_cast<uint16_t>(index < 9 ? '1' + index : index == 9 ? '0' : '.');
  }
  const ScancodeKey* key = FindFixed(scancode);
  if (!key) return 0;
  // Caps Lock does not count here, only Shift: it affects letters alone.
  return static_cast<uint8_t>(shift ? key->shifted : key->plain);
}

TranslatedKey TranslateKeyDown(SDL_Scancode scancode, uint16_t sdlModifiers, bool repeat,
                               std::string_view followingText) {
  TranslatedKey key;
  key.kind = repeat ? KeyKindRepeat : KeyKindDown;
  key.keyCode = KeyCodeFromScancode(scancode, (sdlModifiers & KMOD_NUM) != 0);
  key.modifiers = KeyModifiersFromSdl(sdlModifiers) | (repeat ? ModifierRepeat : 0);
  // With Control held the key gives the character of its own key cap, as with
  // Control released, so shortcuts match on every layout.
  if (sdlModifiers & KMOD_CTRL)
    key.character = UsCharacterOfScancode(scancode, sdlModifiers);
  else if (!followingText.empty())
    key.character = FirstCharacter(followingText);
  else
    // Keys without text input: the control codes Return, Enter, Tab, Backspace and
    // Escape stand for, nothing for the rest.
    switch (scancode) {
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_KP_ENTER:
      case SDL_SCANCODE_TAB:
      case SDL_SCANCODE_BACKSPACE:
      case SDL_SCANCODE_ESCAPE:
        // Modifiers are passed as 0 because the plain and shifted entries of these five keys are
        // the same.
        key.character = UsCharacterOfScancode(scancode, 0);
        break;
      default:
        break;
    }
  return key;
}

void KeyTranslator::Translate(const SDL_Event* events, size_t count, std::vector<TranslatedKey>& out) {
  for (size_t i = 0; i < count; ++i) {
    const SDL_Event& event = events[i];
    if (event.type == SDL_KEYDOWN) {
      std::string_view text;
      // Advancing i consumes the text event, so it is not delivered a second time as lone text
      // below.
      if (i + 1 < count && events[i + 1].type == SDL_TEXTINPUT) text = events[++i].text.text;
      const SDL_Keysym& sym = event.key.keysym;
      TranslatedKey key = TranslateKeyDown(sym.scancode, sym.mod, event.key.repeat != 0, text);
      key.time = event.key.timestamp;
      key.windowId = event.key.windowID;
      // The bound protects the array. A repeat stores its character again, so the release reports
      // the latest one.
      if (sym.scancode < SDL_NUM_SCANCODES) pressedCharacter[sym.scancode] = key.character;
      out.push_back(key);
    } else if (event.type == SDL_KEYUP) {
      const SDL_Keysym& sym = event.key.keysym;
      TranslatedKey key;
      key.kind = KeyKindUp;
      key.time = event.key.timestamp;
      key.windowId = event.key.windowID;
      key.keyCode = KeyCodeFromScancode(sym.scancode, (sym.mod & KMOD_NUM) != 0);
      key.modifiers = KeyModifiersFromSdl(sym.mod);
      // Still 0 if no press of this key was seen.
      if (sym.scancode < SDL_NUM_SCANCODES) key.character = pressedCharacter[sym.scancode];
      out.push_back(key);
    } else if (event.type == SDL_TEXTINPUT) {
      // SDL's text events carry no modifiers, so the current state stands in.
      const uint32_t modifiers = KeyModifiersFromSdl(SDL_GetModState());
      EachCharacter(event.text.text, [&](uint16_t character) {
        if (character == 0) return;
        TranslatedKey key;
        key.kind = KeyKindDown;
        key.time = event.text.timestamp;
        key.windowId = event.text.windowID;
        key.modifiers = modifiers;
        key.character = character;
        out.push_back(key);
      });
    }
  }
}

}  // namespace tandrel
