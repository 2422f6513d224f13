/*
 * Folds the pool, a generator word and a system word into each random number, then feeds that
 * number back into the pool. Random32 and StirRandom work on one program-wide pool, while the
 * RandomPool functions take the pool and their inputs as arguments, so equal inputs give equal
 * results.
 */
#include "net/random_pool.h"

#include <time.h>

#include "base/system_random.h"
#include "net/login_key.h"
#include "base/byte_order.h"

namespace tandrel {

namespace {

RandomPool programPool;

// The low 32 bits of the system time in 100-nanosecond units.
uint32_t TimeTicks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  uint64_t ticks = static_cast<uint64_t>(now.tv_sec) * 10000000u + static_cast<uint64_t>(now.tv_nsec) / 100u;
  // The low 32 bits come round again after about 429 seconds.
  return static_cast<uint32_t>(ticks);
}

}  // namespace

uint32_t RandomPoolDraw(RandomPool* pool, uint32_t timeTicks, uint32_t systemWord) {
  uint8_t bytes[sizeof pool->words];
  for (size_t i = 0; i < 64; ++i) WriteU32LE(bytes + 4 * i, pool->words[i]);
  uint32_t hash = Fnv1Hash(timeTicks, bytes, sizeof bytes);
  if (pool->generator == 0) pool->generator = timeTicks;
  pool->generator = pool->generator * 1103515245u + 12345u;
  uint32_t result = hash ^ pool->generator ^ systemWord;
  pool->words[pool->index] ^= result;
  // Keeps the index within the 64 words: a result of 71 gives index 7.
  pool->index = result & 63;
  return result;
}

void RandomPoolStir(RandomPool* pool, uint32_t value, uint32_t indexSource) {
  pool->words[pool->index] ^= value;
  pool->index = indexSource & 63;
}

uint32_t Random32() { return RandomPoolDraw(&programPool, TimeTicks(), SystemRandom32()); }

void StirRandom(uint32_t value, uint32_t indexSource) { RandomPoolStir(&programPool, value, indexSource); }

}  // namespace tandrel
