/*
 * Plays whole sound images with one call and checks the result in the file that the disk device
 * writes. SoundPlayImage opens an output that closes itself when the sound ends, so the tests wait
 * until FirstSoundOutput() is null before they read the file. Heard brings the recording back to
 * 8-bit form and Begins compares its start with the expected samples.
 */
#include "sound/sound_play_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/byte_order.h"
#include "sound/builtin_sounds.h"
#include "sound/sound_channels.h"
#include "sound/sound_file.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using sound_test::DiskSoundTest;
using sound_test::ReadBytes;
using testing::PumpUntil;
using testing::RaisedCode;

// A %SND image of 8-bit mono samples at 11025 Hz with a 48-byte header.
std::vector<uint8_t> Image(const std::vector<uint8_t>& samples, uint32_t declaredLength) {
  // declaredLength goes into the header unchecked, so it can differ from the number of samples
  // that follow.
  std::vector<uint8_t> image(48 + samples.size(), 0);
  SoundWriteHeader(image.data(), 1, 8, 11025, declaredLength);
  for (size_t i = 0; i < samples.size(); ++i) image[48 + i] = samples[i];
  return image;
}

// The played samples from the first that is not silence, back in 8-bit signed form
// (the device stream widened them to 16 bits).
std::vector<uint8_t> Heard(const std::vector<uint8_t>& played) {
  std::vector<uint8_t> high;
  // Odd positions hold the high bytes of the little-endian samples, which are the 8-bit values.
  for (size_t i = 1; i < played.size(); i += 2) high.push_back(played[i]);
  auto first = std::find_if(high.begin(), high.end(), [](uint8_t byte) { return byte != 0; });
  return std::vector<uint8_t>(first, high.end());
}

bool Begins(const std::vector<uint8_t>& bytes, const uint8_t* prefix, size_t length) {
  // The length test comes first, as std::equal would read past the end of a recording that is too
  // short.
  return bytes.size() >= length && std::equal(prefix, prefix + length, bytes.begin());
}

TEST_F(DiskSoundTest, ABuiltInSoundPlaysOnceAndItsChannelClosesItself) {
  std::span<const uint8_t> chat = BuiltinSoundImage(BuiltinSoundChat);
  SoundPlayImage(chat.data(), chat.size(), 0);
  ASSERT_NE(FirstSoundOutput(), nullptr);
  // A volume argument of 0 means unity, 0x1000, not silence.
  EXPECT_EQ(FirstSoundOutput()->leftVolume, 0x1000);
  ASSERT_TRUE(PumpUntil([] { return FirstSoundOutput() == nullptr; }));
  // The header is big-endian: the data length is at byte 20 and the offset of the samples at byte
  // 40.
  uint32_t dataLength = ReadU32BE(chat.data() + 20);
  ASSERT_EQ(dataLength, 3460u);
  // The sound's first sample may be silence itself: compare from its first sound on.
  const uint8_t* samples = chat.data() + ReadU16BE(chat.data() + 40);
  // Heard drops leading zeros, so the same number must be skipped here or the two would be out of
  // step.
  size_t lead = 0;
  while (lead < dataLength && samples[lead] == 0) ++lead;
  EXPECT_TRUE(Begins(Heard(ReadBytes(PlayedFile())), samples + lead, dataLength - lead));
}

TEST_F(DiskSoundTest, AnImagePlaysWhatItHoldsAtTheVolumeGiven) {
  std::vector<uint8_t> samples = {10, 20, 0x9c /* -100 */, 30};
  // The header claims more than the image holds.
  std::vector<uint8_t> image = Image(samples, 4000);
  SoundPlayImage(image.data(), image.size(), 0x2000);
  ASSERT_NE(FirstSoundOutput(), nullptr);
  EXPECT_EQ(FirstSoundOutput()->leftVolume, 0x2000);
  ASSERT_TRUE(PumpUntil([] { return FirstSoundOutput() == nullptr; }));
  // At 0x2000 the samples double: 10 becomes 20 and -100 would be -200, so it clips to -128. The
  // two zeros show that playing stops after the four samples present, despite the 4000 declared.
  const uint8_t doubled[] = {20, 40, 0x80 /* -128, clipped */, 60, 0, 0};
  EXPECT_TRUE(Begins(Heard(ReadBytes(PlayedFile())), doubled, sizeof doubled));
}

TEST_F(DiskSoundTest, PlayingChecksTheImageFirst) {
  std::vector<uint8_t> good = Image({1, 2, 3}, 3);
  auto changed = [&](size_t at, uint8_t value) {
    std::vector<uint8_t> image = good;
    image[at] = value;
    return image;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> image;
    ErrorCode expected;
  };
  // Each changed() case alters one byte of a good image, so only the check for that field can
  // refuse it. An image without samples is no error: nothing is raised, and no output may be
  // opened.
  const Case cases[] = {
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 47), ErrDataCorrupt},
      {"wrong magic", changed(0, '$'), ErrDataFormat},
      {"version 2", changed(5, 2), ErrDataVersion},
      {"compressed", changed(19, 1), ErrDataFormat},
      {"24-bit samples", changed(7, 24), ErrDataFormat},
      {"no sample data", Image({}, 0), 0},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(RaisedCode([&] { SoundPlayImage(each.image.data(), each.image.size(), 0); }), each.expected) << each.what;
    EXPECT_EQ(FirstSoundOutput(), nullptr) << each.what;
  }
  EXPECT_EQ(RaisedCode([] { SoundPlayImage(nullptr, 100, 0); }), ErrInvalidValue);
}

}  // namespace
}  // namespace tandrel
