/*
 * Checks the sample conversions against fixed tables and simple recomputation: byte order and sign
 * changes in place, widening, mixing to mono, volume, level, and the chain that prepares sound for
 * a call. The 16-bit samples are big-endian in memory, so most cases go in through ToBigEndian and
 * come back through FromBigEndian. Several tests also check memory ownership: a borrowed source
 * stays unchanged, an owned block is reused, and SoundConvertForCall returns the caller's own
 * bytes when there is nothing to convert.
 */
#include "sound/sound_convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "base/error.h"
#include "sound_test_tools.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using sound_test::FromBigEndian;
using sound_test::Noise;
using sound_test::ToBigEndian;
using testing::RaisedCode;

using Bytes = std::vector<uint8_t>;

// Unsigned and signed 8-bit samples differ in the top bit alone, so 0x80 becomes 0x00 and back;
// 16-bit samples have their two bytes swapped. Where both rules could apply, only the first does:
// 0x80 0x01 becomes 0x00 0x81, flipped but not swapped.
TEST(SoundEncodingChange, InPlaceTable) {
  struct Case {
    const char* what;
    int operation;  // 0 canonical (argument = encoding), 1 to device, 2 from device (argument = bits)
    uint32_t argument;
    Bytes in, out;
  } cases[] = {
      {"unsigned 8-bit WAV", 0, 0x15, {0x80, 0x00, 0xff, 0x7f}, {0x00, 0x80, 0x7f, 0xff}},
      {"little-endian 16-bit WAV", 0, 0x1a, {0x34, 0x12, 0x00, 0x80}, {0x12, 0x34, 0x80, 0x00}},
      {"odd trailing byte stays", 0, 0x2a, {0x34, 0x12, 0x99}, {0x12, 0x34, 0x99}},
      {"8-bit rule first", 0, 0x0f, {0x80, 0x01}, {0x00, 0x81}},
      {"AIFF 8-bit already signed", 0, 0x14, {0x80, 0x01}, {0x80, 0x01}},
      {"AIFF 16-bit already big-endian", 0, 0x18, {0x34, 0x12}, {0x34, 0x12}},
      {"24-bit untouched", 0, 0x10, {1, 2, 3}, {1, 2, 3}},
      {"device 8-bit unsigned", 1, 8, {0x00, 0x80, 0x7f}, {0x80, 0x00, 0xff}},
      {"device 16-bit little-endian", 1, 16, {0x12, 0x34}, {0x34, 0x12}},
      {"capture 16-bit", 2, 16, {0x34, 0x12, 0xff, 0x7f}, {0x12, 0x34, 0x7f, 0xff}},
      {"capture 8-bit", 2, 8, {0x80, 0x00}, {0x00, 0x80}},
  };
  for (Case& c : cases) {
    // Works on a copy, as the three functions overwrite the buffer they get.
    Bytes buffer = c.in;
    if (c.operation == 0) SoundToCanonical(buffer.data(), buffer.size(), c.argument);
    if (c.operation == 1) SoundToDevice(buffer.data(), buffer.size(), c.argument);
    if (c.operation == 2) SoundFromDevice(buffer.data(), buffer.size(), c.argument);
    EXPECT_EQ(buffer, c.out) << c.what;
  }
}

// The low byte is filled with zero and not with a repeat of the sample, so 0x7f becomes 0x7f00,
// which is 32512 and not 32767.
TEST(SoundWiden, SampleGoesToTheHighByte) {
  Bytes in = {0x80, 0x7f, 0x00, 0xff};
  SoundBuffer wide = SoundWiden(in.data(), in.size());
  ASSERT_EQ(wide.length, 8u);
  EXPECT_EQ(Bytes(wide.data.get(), wide.data.get() + 8), Bytes({0x80, 0, 0x7f, 0, 0, 0, 0xff, 0}));
}

// The sum of a frame needs more than 16 bits: 32767 + 32767 is 65534 before it is halved. Dividing
// -3 by 2 must give -1, where an arithmetic shift would give -2.
TEST(SoundToMono, MeanTruncatedTowardZero) {
  std::vector<int16_t> stereo = {-32768, -32767, -3, 0, 32767, 32767, 1, 2, 5, -8};
  std::vector<int16_t> mono = {-32767, -1, 32767, 1, -1};
  Bytes bytes = ToBigEndian(stereo);
  bytes.push_back(0x42);  // an incomplete frame is dropped

  SoundBuffer copy = SoundToMono(bytes.data(), bytes.size());
  EXPECT_EQ(FromBigEndian(copy.data.get(), copy.length), mono);
  EXPECT_EQ(FromBigEndian(bytes.data(), 20), stereo) << "a borrowed source was changed";

  // The overload that takes a SoundBuffer by move may overwrite the block, so it gets a duplicate
  // and bytes stays as it was.
  SoundBuffer owned{MemBlockDuplicate(bytes.data(), bytes.size()), bytes.size()};
  // Noted before the move, since owned no longer holds the block afterwards.
  const uint8_t* block = owned.data.get();
  SoundBuffer inPlace = SoundToMono(std::move(owned));
  EXPECT_EQ(inPlace.data.get(), block) << "an owned block is converted in place";
  EXPECT_EQ(FromBigEndian(inPlace.data.get(), inPlace.length), mono);
}

// Volume is fixed point with 0x1000 as unity, so 0x0800 turns -3 into -1.5, cut to -1. Volumes
// above 0xa000, a factor of 10, act like 0xa000: 0xffff takes 1000 to 10000 and not to about
// 16000. Results beyond the sample range are clipped, as 20000 doubled is to 32767.
TEST(SoundApplyVolume, ScalesTruncatesAndClips) {
  struct Case {
    uint32_t bits;
    uint16_t volume;
    int in, out;
  } cases[] = {
      {16, 0x2000, 20000, 32767},  {16, 0x2000, -20000, -32768}, {16, 0x0800, -3, -1},
      {16, 0x0800, 3, 1},          {16, 0xffff, 1000, 10000},    {16, 0xa000, 1000, 10000},
      {16, 0x1000, -32768, -32768}, {16, 0, 12345, 0},           {16, 0x0fff, -32768, -32760},
      {8, 0x2000, 100, 127},       {8, 0x2000, -100, -128},      {8, 0x0800, -3, -1},
      {8, 0xffff, 12, 120},        {8, 0x1800, -128, -128},
  };
  for (const Case& c : cases) {
    Bytes source = c.bits == 16 ? ToBigEndian({static_cast<int16_t>(c.in)}) : Bytes{static_cast<uint8_t>(c.in)};
    Bytes destination(source.size());
    SoundApplyVolume(destination.data(), source.data(), source.size(), c.bits, c.volume);
    // The cast to int8_t restores the sign of the 8-bit result, which is stored as an unsigned
    // byte.
    int result = c.bits == 16 ? FromBigEndian(destination)[0] : static_cast<int8_t>(destination[0]);
    EXPECT_EQ(result, c.out) << c.bits << " bits, volume " << c.volume << ", sample " << c.in;
    // The same in place.
    SoundApplyVolume(source.data(), source.data(), source.size(), c.bits, c.volume);
    EXPECT_EQ(source, destination);
  }
}

// Scaling needs a known sample size, but at unity the bytes are simply copied, so 24 bits are
// accepted there.
TEST(SoundApplyVolume, OtherSizesOnlyAtUnity) {
  Bytes source = {1, 2, 3}, destination(3);
  EXPECT_EQ(RaisedCode([&] { SoundApplyVolume(destination.data(), source.data(), 3, 24, 0x2000); }), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([&] { SoundApplyVolume(destination.data(), source.data(), 3, 24, 0x1000); }), 0u);
  EXPECT_EQ(destination, source);
}

// The mean is truncated, so 1 and 2 give 1. A sum of magnitudes that does not fit 32 bits yields
// 0xffffffff in place of a mean.
TEST(SoundLevel, MeanOfMagnitudes) {
  struct Case {
    std::vector<int16_t> samples;
    uint32_t level;
  } cases[] = {
      {std::vector<int16_t>(1000, -32768), 32768},
      {std::vector<int16_t>(1000, 0), 0},
      {{100, -300}, 200},
      {{1, 2}, 1},
      {std::vector<int16_t>(131071, -32768), 32768},       // sum 2^32 - 32768 still fits
      {std::vector<int16_t>(131072, -32768), 0xffffffff},  // sum 2^32 does not
  };
  for (const Case& c : cases) {
    Bytes bytes = ToBigEndian(c.samples);
    EXPECT_EQ(SoundLevel(bytes.data(), bytes.size()), c.level) << c.samples.size() << " samples";
  }
  // Less than one sample gives level 0, so there is no division by a count of zero.
  uint8_t half[1] = {0x80};
  EXPECT_EQ(SoundLevel(half, 1), 0u);
  Bytes odd = {0x80, 0x00, 0x7f};  // the lone trailing byte is no sample
  EXPECT_EQ(SoundLevel(odd.data(), odd.size()), 32768u);
}

TEST(SoundLevel, AnyLengthAndAlignment) {
  // Lengths around the 16-sample steps, from unaligned starts.
  std::vector<int16_t> noise = Noise(3000, 3);
  Bytes bytes = ToBigEndian(noise);
  // An odd offset pairs bytes of neighbouring samples, which is why the expected sum decodes again
  // from the same start. The furthest read ends at byte 3 + 2 x 1491 = 2985 of 6000.
  for (size_t offset : {0u, 1u, 2u, 3u}) {
    for (size_t count : {1u, 15u, 16u, 17u, 31u, 33u, 1000u, 1491u}) {
      uint64_t sum = 0;
      const uint8_t* start = bytes.data() + offset;
      for (int16_t sample : FromBigEndian(start, count * 2)) sum += std::abs(int{sample});
      EXPECT_EQ(SoundLevel(start, count * 2), sum / count) << offset << " " << count;
    }
  }
}

TEST(SoundConvertForCall, EightBitStereoToSixteenBitMonoAtCallRate) {
  // Frames (0x40, 0x20) widen to (0x4000, 0x2000), mix to 0x3000, and every second
  // one is kept going from 22050 to 11025 Hz.
  Bytes source;
  for (int i = 0; i < 100; ++i) source.insert(source.end(), {0x40, 0x20});
  Bytes original = source;
  // 200 bytes are 100 stereo frames, which become 100 mono samples and then 50 at half the rate.
  SoundConverted result = SoundConvertForCall(source.data(), source.size(), 2, 22050, 8, 11025);
  ASSERT_TRUE(result.owned);
  EXPECT_EQ(result.data, result.owned.get());
  EXPECT_EQ(FromBigEndian(result.data, result.length), std::vector<int16_t>(50, 0x3000));
  EXPECT_EQ(source, original);
}

// With layout and rate already right, the result points into the caller's buffer and owns nothing,
// so that buffer must outlive it.
TEST(SoundConvertForCall, OnlyWhatIsNeeded) {
  Bytes mono = ToBigEndian({1000, -1000, 2000, -2000});
  SoundConverted same = SoundConvertForCall(mono.data(), mono.size(), 1, 11025, 16, 11025);
  EXPECT_FALSE(same.owned);
  EXPECT_EQ(same.data, mono.data());
  EXPECT_EQ(same.length, mono.size());

  Bytes stereo = ToBigEndian({1000, 3000, -1000, -3001});
  SoundConverted mixed = SoundConvertForCall(stereo.data(), stereo.size(), 2, 11025, 16, 11025);
  // The second frame sums to -4001, and its half is truncated toward zero to -2000.
  EXPECT_EQ(FromBigEndian(mixed.data, mixed.length), std::vector<int16_t>({2000, -2000}));
  EXPECT_EQ(FromBigEndian(stereo), std::vector<int16_t>({1000, 3000, -1000, -3001}));

  Bytes fast = ToBigEndian(Noise(4410));
  SoundConverted slow = SoundConvertForCall(fast.data(), fast.size(), 1, 44100, 16, 11025);
  // 4410 samples at a quarter of the rate make 1102.5, cut to 1102 samples of two bytes.
  EXPECT_EQ(slow.length, 2204u);
  EXPECT_EQ(FromBigEndian(slow.data, 2)[0], FromBigEndian(fast.data(), 2)[0]);
}

// 12 bytes divide evenly into 24-bit mono and into 16-bit frames of three channels, so there the
// layout is refused and not the length.
TEST(SoundConvertForCall, RejectsOtherLayouts) {
  Bytes bytes(12, 0);
  EXPECT_EQ(RaisedCode([&] { SoundConvertForCall(bytes.data(), 12, 1, 11025, 24, 11025); }), ErrDataFormat);
  EXPECT_EQ(RaisedCode([&] { SoundConvertForCall(bytes.data(), 12, 3, 11025, 16, 11025); }), ErrDataFormat);
  EXPECT_EQ(RaisedCode([&] { SoundConvertForCall(bytes.data(), 12, 0, 11025, 8, 11025); }), ErrDataFormat);
}

}  // namespace
}  // namespace tandrel
