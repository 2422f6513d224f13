// Keyboard translation from SDL's events into the program's key events: the key code
// from the scancode (the same code whatever the layout), the character from the text
// input event that follows the key press (UTF-8 to Windows-1252), or from the US
// table while Control is held, and a lone text event as key code 0 with its character.
#pragma once

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace tandrel {

// A key event as the window layer delivers it (kinds 5 down, 6 up, 7 repeat).
struct TranslatedKey {
  uint32_t kind = 0;
  uint32_t time = 0;
  uint32_t modifiers = 0;
  uint16_t character = 0;
  uint16_t keyCode = 0;
  uint32_t windowId = 0;  // SDL's id of the window the event came to
};

constexpr uint32_t KeyKindDown = 5;
constexpr uint32_t KeyKindUp = 6;
constexpr uint32_t KeyKindRepeat = 7;
// Modifier bit of an automatic repeat.
constexpr uint32_t ModifierRepeat = 0x2000;

// The key code of a physical key; keypad keys follow Num Lock as the navigation keys
// they then are. 0 for keys the program has no code for.
uint16_t KeyCodeFromScancode(SDL_Scancode scancode, bool numLock);
// Control, Alt, Caps Lock, Shift and either Windows key, with 0x20 for Control or a
// Windows key; Num Lock is left out.
uint32_t KeyModifiersFromSdl(uint16_t sdlModifiers);
// The character the key gives on a US keyboard (Shift and Caps Lock applied), 0 for
// none; Return, keypad Enter, Tab, Backspace and Escape give their control codes.
uint16_t UsCharacterOfScancode(SDL_Scancode scancode, uint16_t sdlModifiers);

// A key press and, when the next event was its text input, that UTF-8 text (else
// empty). Only the first character counts; one Windows-1252 lacks gives 0.
TranslatedKey TranslateKeyDown(SDL_Scancode scancode, uint16_t sdlModifiers, bool repeat,
                               std::string_view followingText);

// Turns a run of SDL events into key events, in order: each key press takes the text
// input event right behind it; a text input with no key press before it gives one
// event with key code 0 per character. A release carries the character its press
// gave. Events other than keys and text are skipped.
class KeyTranslator {
 public:
  void Translate(const SDL_Event* events, size_t count, std::vector<TranslatedKey>& out);

 private:
  uint16_t pressedCharacter[SDL_NUM_SCANCODES] = {};
};

}  // namespace tandrel
