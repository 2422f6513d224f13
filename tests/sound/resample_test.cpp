#include "sound/resample.h"

#include <gtest/gtest.h>

#include <vector>

#include "sound_test_tools.h"

namespace tandrel {
namespace {

using sound_test::FromBigEndian;
using sound_test::Noise;
using sound_test::ToBigEndian;

// Resamples into a destination with a guard byte behind the capacity.
std::vector<int16_t> Resample(const std::vector<int16_t>& source, uint32_t sourceRate, uint32_t destinationRate,
                              size_t capacity, size_t* written = nullptr) {
  std::vector<uint8_t> in = ToBigEndian(source);
  std::vector<uint8_t> out(capacity + 1, 0xee);
  size_t bytes = SoundResample(out.data(), capacity, destinationRate, in.data(), in.size(), sourceRate);
  EXPECT_EQ(out[capacity], 0xee) << "wrote past the capacity";
  EXPECT_LE(bytes, capacity);
  if (written) *written = bytes;
  out.resize(bytes);
  return FromBigEndian(out);
}

TEST(SoundResample, QuarterRateTakesEveryFourthSample) {
  std::vector<int16_t> source = Noise(4410);
  std::vector<int16_t> out = Resample(source, 44100, 11025, 100000);
  ASSERT_EQ(out.size(), 1102u);  // 1102.5 truncated
  for (size_t k = 0; k < out.size(); ++k) ASSERT_EQ(out[k], source[4 * k]) << "at " << k;
}

TEST(SoundResample, DoubleRateInterpolatesAndFadesTheLastSample) {
  // Halfway between 1000 and 3000 is 2000; halfway from 3000 into silence is 1500.
  EXPECT_EQ(Resample({1000, 3000}, 8000, 16000, 100), std::vector<int16_t>({1000, 2000, 3000, 1500}));
  EXPECT_EQ(Resample({-32768, -32768}, 8000, 16000, 100), std::vector<int16_t>({-32768, -32768, -32768, -16384}));
}

TEST(SoundResample, UpFrom8000To11025) {
  // A ramp stays on the line between its neighbours; count = 80 x 11025 / 8000.
  std::vector<int16_t> ramp(80);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<int16_t>(300 * i - 12000);
  std::vector<int16_t> out = Resample(ramp, 8000, 11025, 100000);
  ASSERT_EQ(out.size(), 110u);
  for (size_t k = 0; k < out.size(); ++k) {
    double position = k * 8000.0 / 11025.0;
    if (position >= 79) {
      // Past the last sample: blended toward silence, so between it and 0.
      EXPECT_LT(out[k], ramp[79]);
      EXPECT_GT(out[k], 0);
      continue;
    }
    ASSERT_NEAR(out[k], 300 * position - 12000, 1.0) << "at " << k;
  }
  EXPECT_EQ(out[0], ramp[0]);
}

TEST(SoundResample, StopsAtTheCapacity) {
  std::vector<int16_t> source = Noise(4410);
  size_t written = 0;
  std::vector<int16_t> out = Resample(source, 44100, 11025, 11, &written);  // room for 5 samples
  EXPECT_EQ(written, 10u);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[4], source[16]);
}

TEST(SoundResample, DegenerateSizesAndRates) {
  uint8_t in[4] = {1, 2, 3, 4};
  uint8_t out[8] = {};
  EXPECT_EQ(SoundResample(out, 8, 11025, in, 1, 8000), 0u);  // source below one sample
  EXPECT_EQ(SoundResample(out, 1, 11025, in, 4, 8000), 0u);  // room below one sample
  EXPECT_EQ(SoundResample(out, 8, 11025, in, 4, 0), 0u);
  EXPECT_EQ(SoundResample(out, 8, 0, in, 4, 8000), 0u);
  // Equal rates copy what fits, odd byte counts included.
  EXPECT_EQ(SoundResample(out, 3, 8000, in, 4, 8000), 3u);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(SoundResample(out, 8, 8000, in, 3, 8000), 3u);
}

TEST(SoundScaledSize, ProductInSixtyFourBits) {
  struct Case {
    uint32_t a, b, c, expected;
  } cases[] = {
      {11025, 8820, 44100, 2205},
      {44100, 0xffffffff, 44100, 0xffffffff},   // the product needs 64 bits, the quotient not
      {44100, 0xffffffff, 11025, 0xffffffff},   // the quotient does not fit
      {0x10000, 0x10000, 1, 0xffffffff},
      {0x10000, 0xffff, 1, 0xffff0000},
      {5, 7, 0, 0xffffffff},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundScaledSize(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

}  // namespace
}  // namespace tandrel
