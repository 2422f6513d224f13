/*
 * Recomputes the pool's mixing rule by hand for one draw, then checks that draws and stirs move
 * the state on even when the tick stands still. Tick and system word are passed in, so those
 * results repeat exactly; the last test goes through StirRandom and Random32, which take no pool
 * from the caller.
 */
#include "net/random_pool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "net/login_key.h"

namespace tandrel {
namespace {

TEST(RandomPool, DrawFollowsThePoolRuleWithTheSystemWordMixedIn) {
  RandomPool pool;
  // A fresh pool hashes as 64 zero words of 4 bytes, the same 64 slots that the mask 63 selects
  // from.
  uint8_t zeros[256] = {};
  uint32_t hash = Fnv1Hash(777, zeros, sizeof zeros);
  uint32_t generator = 777u * 1103515245u + 12345u;
  uint32_t r = RandomPoolDraw(&pool, 777, 0xA5A5A5A5);
  EXPECT_EQ(r, hash ^ generator ^ 0xA5A5A5A5);
  EXPECT_EQ(pool.words[0], r);
  EXPECT_EQ(pool.index, r & 63);
  EXPECT_EQ(pool.generator, generator);
}

TEST(RandomPool, TwoDrawsInOneTickComeFromDifferentStates) {
  RandomPool pool;
  uint32_t first = RandomPoolDraw(&pool, 1000, 0);
  RandomPool between = pool;
  uint32_t second = RandomPoolDraw(&pool, 1000, 0);
  EXPECT_NE(first, second);
  EXPECT_NE(between.generator, pool.generator);
  EXPECT_NE(std::memcmp(between.words, pool.words, sizeof pool.words), 0);
}

TEST(RandomPool, StirMixesTheValueAndMovesTheIndex) {
  RandomPool pool;
  pool.index = 5;
  RandomPoolStir(&pool, 0x1234, 0x41);  // low 6 bits: 1
  EXPECT_EQ(pool.words[5], 0x1234u);
  EXPECT_EQ(pool.index, 1u);
  uint32_t before = RandomPoolDraw(&pool, 42, 0);
  RandomPool other;
  other.index = 5;
  EXPECT_NE(before, RandomPoolDraw(&other, 42, 0));
}

TEST(RandomPool, ProgramDrawsDoNotRepeat) {
  StirRandom(0xDEADBEEF, 3);
  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(Random32());
  EXPECT_GT(seen.size(), 995u);  // 32-bit draws: a collision among 1000 is rare
}

}  // namespace
}  // namespace tandrel
