// The program's random source: a pool of 64 words stirred by user input and by
// every draw. Each draw also takes 32 bits from the system's cryptographic source,
// so challenges and message ids stay unpredictable however little the pool has seen.
#pragma once

#include <cstdint>

namespace tandrel {

struct RandomPool {
  uint32_t words[64] = {};
  uint32_t index = 0;      // 0 to 63
  uint32_t generator = 0;  // linear congruential word, seeded by the first draw's time
};

// Draws from the program's pool.
uint32_t Random32();
// Mixes value into the program's pool; the low 6 bits of indexSource pick the next word.
void StirRandom(uint32_t value, uint32_t indexSource);

// The draw on a given pool: h = FNV-1 of the pool's 256 bytes (each word
// little-endian) started from timeTicks; the generator word (seeded with timeTicks
// when 0) steps as generator * 1103515245 + 12345; r = h ^ generator ^ systemWord
// is mixed into the word at the index, and its low 6 bits become the index.
uint32_t RandomPoolDraw(RandomPool* pool, uint32_t timeTicks, uint32_t systemWord);
void RandomPoolStir(RandomPool* pool, uint32_t value, uint32_t indexSource);

}  // namespace tandrel
