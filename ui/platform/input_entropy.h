// What the user's input adds to the program's random pool, as each event is
// translated: the key, the pointer's place, the wheel's turn and the painted area
// all carry a little timing and position the peers cannot see.
#pragma once

#include <cstdint>

namespace tandrel {

struct EntropyWord {
  uint32_t value;
  uint32_t indexSource;
};

// A key: (key code << 16) | (modifiers << 24) | character, index source the character.
EntropyWord KeyEntropy(uint16_t keyCode, uint32_t modifiers, uint16_t character);
// A pointer event: its packed position word (y in the high half, x in the low) as both.
EntropyWord PointerEntropy(int32_t x, int32_t y);
// A paint: ((left + top) << 16) | (right + bottom), index source right + bottom.
EntropyWord PaintEntropy(int32_t left, int32_t top, int32_t right, int32_t bottom);

// Stir them into the program's pool; a wheel turn first stirs its signed delta.
void StirKeyInput(uint16_t keyCode, uint32_t modifiers, uint16_t character);
void StirPointerInput(int32_t x, int32_t y);
void StirWheelInput(int32_t x, int32_t y, int16_t delta);
void StirPaint(int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace tandrel
