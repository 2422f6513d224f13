/*
 * Plays the beep through the disk driver and measures the file that it leaves. The test first
 * waits until no sound output is left, then trims the silence at both ends and checks the length
 * and peak of the rest.
 */
#include "sound/sound_beep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "sound/sound_channels.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/loop_pump.h"

namespace tandrel {
namespace {

using sound_test::DiskSoundTest;
using sound_test::ReadBytes;
using testing::PumpUntil;

TEST_F(DiskSoundTest, TheBeepIsAShortToneOnTheDefaultOutputThatClosesItself) {
  SoundBeep();
  ASSERT_NE(FirstSoundOutput(), nullptr);
  ASSERT_TRUE(PumpUntil([] { return FirstSoundOutput() == nullptr; }));

  // 8-bit sound widened to 16 bits on the device: count the samples that are not silence.
  std::vector<uint8_t> bytes = ReadBytes(PlayedFile());
  std::vector<int16_t> played(bytes.size() / 2);
  for (size_t i = 0; i < played.size(); ++i) played[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  auto first = std::find_if(played.begin(), played.end(), [](int16_t sample) { return sample != 0; });
  auto last = std::find_if(played.rbegin(), played.rend(), [](int16_t sample) { return sample != 0; });
  ASSERT_NE(first, played.end());
  // last runs backwards, so last.base() is one past the final non-zero sample.
  ptrdiff_t length = last.base() - first;
  // At 22050 samples a second, 80 to 200 ms is 1764 to 4410 samples.
  EXPECT_GT(length, 22050 * 80 / 1000);
  EXPECT_LT(length, 22050 * 200 / 1000);
  int peak = 0;
  for (auto at = first; at != last.base(); ++at) peak = std::max(peak, std::abs(int{*at}));
  EXPECT_GT(peak, 40 * 256);
}

}  // namespace
}  // namespace tandrel
