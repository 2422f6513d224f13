#include "sound/stream_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "tests/sound/sound_test_tools.h"

namespace tandrel {
namespace {

SoundBuffer Block(const std::vector<uint8_t>& bytes) {
  SoundBuffer block = SoundAllocateBlock(bytes.size());
  std::memcpy(block.data.get(), bytes.data(), bytes.size());
  return block;
}

std::vector<int16_t> LittleEndian(const SoundBuffer& block) {
  std::vector<int16_t> samples(block.length / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(ReadU16LE(block.data.get() + 2 * i));
  return samples;
}

TEST(StreamConversion, SizesAndChannelsBecomeTheStreams) {
  struct Case {
    const char* what;
    SoundFormat from;
    std::vector<uint8_t> canonical;
    SoundFormat to;
    std::vector<int16_t> played;
  };
  const Case cases[] = {
      {"8-bit widened", {11025, 1, 8}, {40, 0x80, 0x7f}, {11025, 1, 16}, {10240, -32768, 32512}},
      {"mono to both sides", {11025, 1, 16}, sound_test::ToBigEndian({1000, -7}), {11025, 2, 16}, {1000, 1000, -7, -7}},
      {"stereo to its mean, toward zero", {11025, 2, 16}, sound_test::ToBigEndian({3000, 1000, -3, 0}), {11025, 1, 16},
       {2000, -1}},
      {"8-bit stereo to 16-bit mono", {11025, 2, 8}, {10, 20, 0xf6, 0xec}, {11025, 1, 16}, {3840, -3840}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    SoundBuffer block = Block(each.canonical);
    StreamCarry carry;
    ASSERT_EQ(SoundConvertForStream(block, each.from, each.to, carry), 0u);
    EXPECT_EQ(LittleEndian(block), each.played);
  }
}

TEST(StreamConversion, EqualFormatsAreConvertedInPlace) {
  SoundBuffer block = Block(sound_test::ToBigEndian({0x1234, -2}));
  const uint8_t* before = block.data.get();
  StreamCarry carry;
  ASSERT_EQ(SoundConvertForStream(block, {22050, 1, 16}, {22050, 1, 16}, carry), 0u);
  EXPECT_EQ(block.data.get(), before);
  EXPECT_EQ(LittleEndian(block), (std::vector<int16_t>{0x1234, -2}));
}

// A sine cut into blocks of odd sizes converts as it would in one piece: the
// resampler's last sample of each block carries into the next, so no block fades out.
TEST(StreamConversion, ARateChangeRunsOnAcrossBlocks) {
  struct Case {
    uint32_t fromRate, toRate;
  };
  for (Case each : {Case{11025, 44100}, Case{22050, 11025}, Case{8000, 11025}, Case{44100, 5512}}) {
    SCOPED_TRACE(::testing::Message() << each.fromRate << " to " << each.toRate);
    std::vector<int16_t> sine(each.fromRate);
    for (size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<int16_t>(std::lround(12000 * std::sin(i * 0.05)));
    StreamCarry carry;
    std::vector<int16_t> played;
    for (size_t at = 0, size = 97; at < sine.size(); at += size, size = size * 7 % 613 + 1) {
      size_t count = std::min(size, sine.size() - at);
      SoundBuffer block = Block(sound_test::ToBigEndian({sine.begin() + at, sine.begin() + at + count}));
      ASSERT_EQ(SoundConvertForStream(block, {each.fromRate, 1, 16}, {each.toRate, 1, 16}, carry), 0u);
      std::vector<int16_t> samples = LittleEndian(block);
      played.insert(played.end(), samples.begin(), samples.end());
    }
    // One second in, about one second out, each sample near the sine at its time.
    EXPECT_NEAR(static_cast<double>(played.size()), each.toRate, each.toRate / 100.0);
    double ratio = static_cast<double>(each.fromRate) / each.toRate;
    double worst = 0;
    for (size_t k = 0; k + 10 < played.size(); ++k) {
      double t = std::min(k * ratio, static_cast<double>(sine.size() - 1));
      worst = std::max(worst, std::abs(played[k] - 12000 * std::sin(t * 0.05)));
    }
    // Linear interpolation of this sine errs by at most a few hundred; a block that
    // faded to silence or restarted its phase would err by thousands.
    EXPECT_LT(worst, 400 * ratio + 300);
  }
}

TEST(StreamConversion, ABlockThatWouldGrowBeyondTheLimitIsRefused) {
  SoundBuffer block = Block(std::vector<uint8_t>(4000, 1));
  StreamCarry carry;
  EXPECT_EQ(SoundConvertForStream(block, {1, 1, 16}, {44100, 1, 16}, carry), ErrLimitExceeded);
  // One sample alone gives nothing yet: it waits for the next block.
  SoundBuffer single = Block(sound_test::ToBigEndian({500}));
  StreamCarry fresh;
  ASSERT_EQ(SoundConvertForStream(single, {8000, 1, 16}, {11025, 1, 16}, fresh), 0u);
  EXPECT_EQ(single.length, 0u);
  EXPECT_TRUE(fresh.held);
  EXPECT_EQ(fresh.samples[0], 500);
}

}  // namespace
}  // namespace tandrel
