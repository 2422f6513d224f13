/*
 * Packs the numbers of an input event into one word and stirs it into the random pool, with a
 * second number as index source. The packing functions touch no shared state; the Stir functions
 * pass their results on.
 */
#include "ui/platform/input_entropy.h"

#include "net/random_pool.h"

namespace tandrel {

// Key code 0x41, modifiers 2 and character 0x61 give 0x02410061. A key code above 0xFF shares its
// upper bits with the modifiers.
EntropyWord KeyEntropy(uint16_t keyCode, uint32_t modifiers, uint16_t character) {
  return {(uint32_t(keyCode) << 16) | (modifiers << 24) | character, character};
}

EntropyWord PointerEntropy(int32_t x, int32_t y) {
  // The 16-bit casts keep a negative x out of y's half: (-1, 2) gives 0x0002FFFF.
  const uint32_t word = (uint32_t(uint16_t(y)) << 16) | uint16_t(x);
  return {word, word};
}

EntropyWord PaintEntropy(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const uint32_t rightBottom = uint32_t(right + bottom);
  return {(uint32_t(left + top) << 16) | rightBottom, rightBottom};
}

void StirKeyInput(uint16_t keyCode, uint32_t modifiers, uint16_t character) {
  const EntropyWord word = KeyEntropy(keyCode, modifiers, character);
  StirRandom(word.value, word.indexSource);
}

void StirPointerInput(int32_t x, int32_t y) {
  const EntropyWord word = PointerEntropy(x, y);
  StirRandom(word.value, word.indexSource);
}

void StirWheelInput(int32_t x, int32_t y, int16_t delta) {
  // Sign-extended, so -120 becomes 0xFFFFFF88.
  const uint32_t turn = uint32_t(int32_t(delta));
  StirRandom(turn, turn);
  StirPointerInput(x, y);
}

void StirPaint(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  const EntropyWord word = PaintEntropy(left, top, right, bottom);
  StirRandom(word.value, word.indexSource);
}

}  // namespace tandrel
