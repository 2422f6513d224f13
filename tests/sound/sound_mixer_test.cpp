// The device streams on SDL's disk driver: every channel on the default device is
// mixed into the one stream that writes played.raw.
#include "sound/sound_mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/sound_channels.h"
#include "sound/sound_devices.h"
#include "sound/sound_output.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/loop_pump.h"

namespace tandrel {
namespace {

using sound_test::DiskSoundTest;
using sound_test::ReadBytes;
using testing::PumpUntil;

void CountDone(void* userData, SoundOutput*, uint32_t event) {
  if (event == EventSoundBlockDone) ++*static_cast<int*>(userData);
}

SoundBuffer Block(const std::vector<uint8_t>& bytes) {
  SoundBuffer block = SoundAllocateBlock(bytes.size());
  std::memcpy(block.data.get(), bytes.data(), bytes.size());
  return block;
}

// frames of one canonical frame repeated.
std::vector<uint8_t> Constant(const std::vector<uint8_t>& frame, size_t frames) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < frames; ++i) bytes.insert(bytes.end(), frame.begin(), frame.end());
  return bytes;
}

std::vector<int16_t> PlayedSamples(const std::string& path) {
  std::vector<uint8_t> bytes = ReadBytes(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return samples;
}

using DiskSoundMixer = DiskSoundTest;

// Channels of any format play at once: each converted to the stream's, at its own
// volume, summed and held to the 16-bit range. The channels are queued one after
// another while the stream plays in real time, so how long they overlap depends on
// the machine; what each one adds to the whole does not: a second of its level.
TEST_F(DiskSoundMixer, ChannelsOfEveryFormatAreSummedEachAtItsVolume) {
  struct Channel {
    uint32_t channels, rate, bits;
    std::vector<uint8_t> frame;  // canonical
    uint16_t volume;
    int32_t level;  // what one frame of it is on the stream
  };
  struct Case {
    const char* what;
    std::vector<Channel> channels;
    bool saturates;
  };
  const Case cases[] = {
      {"two calls, one at half volume",
       {{1, 11025, 16, {0x03, 0xe8} /* 1000 */, 0x1000, 1000}, {1, 11025, 16, {0x07, 0xd0} /* 2000 */, 0x0800, 999}},
       false},
      {"8-bit at twice the rate, 16-bit stereo, 8-bit stereo at three times",
       {{1, 11025, 16, {0x00, 0x64} /* 100 */, 0x1000, 100},
        {1, 22050, 8, {40}, 0x1000, 40 * 256},
        {2, 11025, 16, {0x0b, 0xb8, 0x03, 0xe8} /* 3000, 1000 */, 0x1000, 2000},
        {2, 33075, 8, {2, 4}, 0x1000, 3 * 256}},
       false},
      {"held at the top",
       {{1, 11025, 16, {0x75, 0x30} /* 30000 */, 0x1000, 30000}, {1, 8000, 16, {0x75, 0x30}, 0x1000, 30000}},
       true},
      {"held at the bottom",
       {{1, 11025, 16, {0x8a, 0xd0} /* -30000 */, 0x1000, -30000}, {1, 11025, 16, {0x8a, 0xd0}, 0x1000, -30000}},
       true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    int done = 0;
    std::vector<SoundOutput*> outputs;
    for (const Channel& channel : each.channels) {
      SoundOutput* output =
          SoundOpenOutput(CountDone, &done, SoundDefaultDevice, channel.channels, channel.rate, channel.bits, 0, 0);
      SoundSetVolume(output, &channel.volume, 1);
      outputs.push_back(output);
    }
    ASSERT_NE(outputs[0]->stream, nullptr);
    for (SoundOutput* output : outputs) EXPECT_EQ(output->stream, outputs[0]->stream) << "one stream per device";
    for (size_t i = 0; i < outputs.size(); ++i) {
      const Channel& channel = each.channels[i];
      ASSERT_EQ(SoundQueue(outputs[i], Block(Constant(channel.frame, channel.rate))), 0u);
    }
    ASSERT_TRUE(PumpUntil([&] { return done == static_cast<int>(outputs.size()); }));
    EXPECT_GT(MixerBufferFrames(outputs[0]->stream), 0u);
    for (SoundOutput* output : outputs) SoundCloseOutput(output);

    std::vector<int16_t> played = PlayedSamples(PlayedFile());
    int64_t whole = 0, expected = 0, all = 0;
    for (int16_t sample : played) whole += sample;
    for (const Channel& channel : each.channels) expected += int64_t{channel.level} * 11025, all += channel.level;
    // At some moment every channel plays: the full sum, or the end of the range.
    int32_t peak = each.saturates ? (all > 0 ? 32767 : -32768) : static_cast<int32_t>(all);
    EXPECT_NE(std::find(played.begin(), played.end(), peak), played.end()) << "never " << peak;
    if (each.saturates) {
      // Held, never wrapped round to the other sign.
      EXPECT_TRUE(std::none_of(played.begin(), played.end(),
                               [&](int16_t sample) { return sample != 0 && (sample < 0) != (all < 0); }));
      EXPECT_LT(std::abs(whole), std::abs(expected));
    } else {
      EXPECT_NEAR(static_cast<double>(whole), static_cast<double>(expected), std::abs(expected) * 0.01);
    }
  }
}

// The stream opens with the first channel and closes after the last; a channel
// closing meanwhile leaves the others playing.
TEST_F(DiskSoundMixer, ClosingOneChannelLeavesTheOthersPlaying) {
  int doneFirst = 0, doneSecond = 0;
  SoundOutput* first = SoundOpenOutput(CountDone, &doneFirst, SoundDefaultDevice, 1, 11025, 16, 0, 0);
  SoundOutput* second =
      SoundOpenOutput(CountDone, &doneSecond, SoundDefaultDevice, 1, 22050, 16, 0, SoundOutputManySlots);
  MixedStream* stream = first->stream;
  ASSERT_EQ(second->stream, stream);
  ASSERT_EQ(SoundQueue(first, Block(Constant({0x01, 0x00}, 11025))), 0u);
  SoundCloseOutput(first);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(SoundQueue(second, Block(Constant({0x02, 0x00}, 2205))), 0u);
  ASSERT_TRUE(PumpUntil([&] { return doneSecond == 3; }));
  EXPECT_EQ(doneFirst, 0);
  SoundCloseOutput(second);
}

}  // namespace
}  // namespace tandrel
