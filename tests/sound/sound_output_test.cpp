/*
 * Plays blocks through the disk driver and compares the bytes that the device wrote to a file with
 * what was queued. A playback test opens an output, queues big-endian or signed 8-bit blocks, runs
 * the event loop until the done callbacks are counted, and closes the output before reading
 * PlayedFile(). FromFirstSound drops the silence ahead of the first block and DeviceForm turns the
 * queued bytes into the device's form, so the two can be compared byte by byte. Callback data
 * lives on the test's stack and has to outlive its output.
 */
#include "sound/sound_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/sound_channels.h"
#include "sound/sound_devices.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using sound_test::DiskSoundTest;
using sound_test::ReadBytes;
using testing::PumpUntil;
using testing::RaisedCode;

// Filled in by LogDone. Events other than block done are counted apart, so that a test can require
// that there were none.
struct DoneLog {
  int done = 0;
  int otherEvents = 0;
};

void LogDone(void* userData, SoundOutput*, uint32_t event) {
  DoneLog* log = static_cast<DoneLog*>(userData);
  if (event == EventSoundBlockDone)
    ++log->done;
  else
    ++log->otherEvents;
}

// SoundQueue takes the block over, so each call needs a fresh one.
SoundBuffer Block(const std::vector<uint8_t>& bytes) {
  SoundBuffer block = SoundAllocateBlock(bytes.size());
  std::memcpy(block.data.get(), bytes.data(), bytes.size());
  return block;
}

std::vector<uint8_t> Samples16(const std::vector<int16_t>& samples) {
  return sound_test::ToBigEndian(samples);
}

// What the device stream plays: 16-bit little-endian, 8-bit sound widened.
std::vector<uint8_t> DeviceForm(std::vector<uint8_t> bytes, uint32_t bits) {
  // Widening puts the 8-bit value in the high byte with a zero low byte, so 0x28 becomes 00 28.
  // 16-bit sound keeps its length and only swaps: 03 e8 becomes e8 03.
  if (bits == 8) return sound_test::Widened8(bytes);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

// The bytes from the first frame that is not silence on.
std::vector<uint8_t> FromFirstSound(const std::vector<uint8_t>& played, uint32_t channels) {
  // Steps by whole frames so that left and right stay in place: a stereo frame with a silent left
  // sample is kept from its left sample on. Silence at the start of the queued sound would be
  // dropped too, so test data must begin with a nonzero frame. A file of pure silence gives an
  // empty result.
  const size_t frame = 2 * channels;
  const uint8_t silence = 0x00;
  for (size_t at = 0; at + frame <= played.size(); at += frame) {
    for (size_t i = 0; i < frame; ++i) {
      if (played[at + i] != silence) return {played.begin() + static_cast<ptrdiff_t>(at), played.end()};
    }
  }
  return {};
}

// True for a length of 0, so a caller that needs silence to be present must check the length as
// well.
bool AllSilence(const uint8_t* bytes, size_t length) {
  return std::all_of(bytes, bytes + length, [](uint8_t byte) { return byte == 0; });
}

using DiskSoundOutput = DiskSoundTest;

TEST_F(DiskSoundOutput, BlocksPlayInOrderInDeviceFormThenSilence) {
  struct Case {
    uint32_t bits;
    uint32_t channels;
  };
  for (Case format : {Case{8, 1}, Case{8, 2}, Case{16, 1}, Case{16, 2}}) {
    SCOPED_TRACE(::testing::Message() << format.bits << "-bit, " << format.channels << " channels");
    DoneLog log;
    SoundOutput* output =
        SoundOpenOutput(LogDone, &log, SoundDefaultDevice, format.channels, 11025, format.bits, 0, SoundOutputManySlots);
    std::vector<uint8_t> expected;
    for (int k = 0; k < 3; ++k) {
      // The sizes 1200, 1204 and 1208 are multiples of 4, which makes them whole frames in all
      // four formats.
      std::vector<uint8_t> bytes(1200 + 4 * k);
      // The very first byte is 1, so FromFirstSound cannot cut into the first block. The k * 61
      // term makes the blocks differ, which exposes a wrong order.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(k * 61 + i * 7 + 1);
      std::vector<uint8_t> device = DeviceForm(bytes, format.bits);
      expected.insert(expected.end(), device.begin(), device.end());
      ASSERT_EQ(SoundQueue(output, Block(bytes)), 0u);
      EXPECT_TRUE(SoundIsPlaying(output));
    }
    // Counts bytes as queued, 3612 in all, not as the device plays them: 8-bit sound is 7224 bytes
    // there.
    EXPECT_EQ(SoundQueuedBytes(output), 3 * 1200u + 4 + 8);
    ASSERT_TRUE(PumpUntil([&] { return log.done == 3; }));
    // The queue ran dry: the output says so and plays silence.
    EXPECT_FALSE(SoundIsPlaying(output));
    EXPECT_EQ(SoundQueuedBytes(output), 0u);
    // Gives the device time to write silence after the last block; the final check needs some in
    // the file.
    PumpUntil([] { return false; }, 60);
    SoundCloseOutput(output);
    EXPECT_EQ(log.otherEvents, 0);

    std::vector<uint8_t> played = ReadBytes(PlayedFile());
    std::vector<uint8_t> heard = FromFirstSound(played, format.channels);
    ASSERT_GE(heard.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), heard.begin()));
    EXPECT_TRUE(AllSilence(heard.data() + expected.size(), heard.size() - expected.size()));
    EXPECT_GT(heard.size() - expected.size(), 0u) << "no silence after the last block";
  }
}

TEST_F(DiskSoundOutput, TheBlockAfterTheLastFreeSlotIsDroppedAndFreed) {
  struct Case {
    uint32_t flags;
    uint32_t slots;
  };
  for (Case each : {Case{SoundOutputManySlots, 128}, Case{0, 2}}) {
    DoneLog log;
    SoundOutput* output = SoundOpenOutput(LogDone, &log, SoundDefaultDevice, 1, 11025, 16, 0, each.flags);
    // Half a second each, so that none finishes while the slots are being filled.
    for (uint32_t i = 0; i < each.slots; ++i) ASSERT_EQ(SoundQueue(output, Block(std::vector<uint8_t>(11026, 1))), 0u);
    // This block is number 129, or number 3 without the flag. It is moved into the call, so a
    // refusal must free it there.
    EXPECT_EQ(SoundQueue(output, Block(std::vector<uint8_t>(11026, 1))), ErrLimitExceeded);
    EXPECT_EQ(output->queuedCount, each.slots);
    // Closing with every slot busy frees the blocks without a callback.
    SoundCloseOutput(output);
    // Lets any callback left over from the close arrive. One would write to log, which is still
    // alive here, and be counted.
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(log.done, 0);
  }
}

TEST_F(DiskSoundOutput, VolumeGainsAboveFullScaleTheSamplesAndBelowItTheDevice) {
  struct Case {
    const char* what;
    uint32_t channels;
    std::vector<uint16_t> volumes;
    std::vector<int16_t> queued;
    std::vector<int16_t> played;
    uint16_t deviceLeft;
    uint16_t deviceRight;
  };
  // Unity is 0x1000. Mono at 0x4000 multiplies by 4 in software: 20000 would be 80000 and clips to
  // 32767, while 8191 gives 32764 and just fits. At 0x0800 the device gain is 0x0800 * 0xffff >>
  // 12 = 0x7fff; 20000 * 0x7fff / 0xffff is 9999.8, cut to 9999, and 3 becomes 1. A single volume
  // value applies to both sides.
  const Case cases[] = {
      {"mono 400 %: four times, clipped", 1, {0x4000}, {1000, -1000, 20000, -20000, 8191, 0}, {4000, -4000, 32767, -32768, 32764, 0}, 0xffff, 0xffff},
      // The device stage scales by 0x7fff / 0xffff (9999), not the samples by one half (10000).
      {"mono 50 %: device only", 1, {0x0800}, {20000, -20000, 3, -3}, {9999, -9999, 1, -1}, 0x7fff, 0x7fff},
      {"stereo full left, half right", 2, {0x1000, 0x0800}, {20000, 20000, -20000, -20000}, {20000, 9999, -20000, -9999}, 0xffff, 0x7fff},
      // Stereo keeps values above unity for later but gains nothing in software.
      {"stereo 200 %", 2, {0x2000}, {20000, -20000}, {20000, -20000}, 0xffff, 0xffff},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    DoneLog log;
    SoundOutput* output = SoundOpenOutput(LogDone, &log, SoundDefaultDevice, each.channels, 11025, 16, 0, 0);
    SoundSetVolume(output, each.volumes.data(), static_cast<uint32_t>(each.volumes.size()));
    // The device gains are set by the volume call itself, before anything is queued.
    EXPECT_EQ(output->deviceLeft, each.deviceLeft);
    EXPECT_EQ(output->deviceRight, each.deviceRight);
    ASSERT_EQ(SoundQueue(output, Block(Samples16(each.queued))), 0u);
    ASSERT_TRUE(PumpUntil([&] { return log.done == 1; }));
    SoundCloseOutput(output);
    std::vector<uint8_t> heard = FromFirstSound(ReadBytes(PlayedFile()), each.channels);
    std::vector<uint8_t> expected = DeviceForm(Samples16(each.played), 16);
    ASSERT_GE(heard.size(), expected.size());
    // Only the start is compared, since silence of varying length follows the block.
    EXPECT_EQ(std::vector<uint8_t>(heard.begin(), heard.begin() + static_cast<ptrdiff_t>(expected.size())), expected);
  }
}

TEST_F(DiskSoundOutput, EightBitGainClipsToTheSignedRange) {
  DoneLog log;
  SoundOutput* output = SoundOpenOutput(LogDone, &log, SoundDefaultDevice, 1, 11025, 8, 0, 0);
  const uint16_t volume = 0x4000;
  SoundSetVolume(output, &volume, 1);
  // Four times the input is 40, 160, -160 and -508, which must give 40, 127, -128 and -128.
  // Clipping after the widening would leave 7f ff for the second sample instead of 7f 00, so the
  // low bytes show the order of the two steps.
  ASSERT_EQ(SoundQueue(output, Block({10, 40, 0xd8 /* -40 */, 0x81 /* -127 */})), 0u);
  ASSERT_TRUE(PumpUntil([&] { return log.done == 1; }));
  SoundCloseOutput(output);
  std::vector<uint8_t> heard = FromFirstSound(ReadBytes(PlayedFile()), 1);
  ASSERT_GE(heard.size(), 8u);
  // Clipped at 8 bits, then widened.
  EXPECT_EQ(std::vector<uint8_t>(heard.begin(), heard.begin() + 8), sound_test::Widened8({40, 127, 0x80, 0x80}));
}

TEST_F(DiskSoundOutput, VolumeIsStoredAsGivenAndTheSameValueTwiceChangesNothing) {
  DoneLog log;
  SoundOutput* output = SoundOpenOutput(LogDone, &log, SoundDefaultDevice, 2, 11025, 16, 0, 0);
  uint16_t read[2] = {};
  // A new output has both sides at unity. The result is the number of values written, so a count
  // of 0 gives 0.
  EXPECT_EQ(SoundGetVolume(output, read, 2), 2u);
  EXPECT_EQ(read[0], 0x1000);
  EXPECT_EQ(read[1], 0x1000);
  EXPECT_EQ(SoundGetVolume(output, read, 0), 0u);

  const uint16_t pair[2] = {0x3000, 0x0400};
  SoundSetVolume(output, pair, 2);
  SoundSetVolume(output, pair, 2);
  EXPECT_EQ(SoundGetVolume(output, read, 1), 1u);
  // Asked for one value, a stereo output reports the mean of its sides: (0x3000 + 0x0400) / 2 =
  // 0x1a00.
  EXPECT_EQ(read[0], (0x3000 + 0x0400) / 2);
  EXPECT_EQ(SoundGetVolume(output, read, 2), 2u);
  EXPECT_EQ(read[0], 0x3000);
  EXPECT_EQ(read[1], 0x0400);
  // The device gain stops at 0xffff although 0x3000 is kept as the volume. The right side gives
  // 0x0400 * 0xffff >> 12 = 0x3fff.
  EXPECT_EQ(output->deviceLeft, 0xffff);
  EXPECT_EQ(output->deviceRight, 0x0400 * 0xffff >> 12);

  const uint16_t one = 0x0400;
  // One value sets both sides, so the earlier 0x3000 on the left must be gone.
  SoundSetVolume(output, &one, 1);
  EXPECT_EQ(SoundGetVolume(output, read, 2), 2u);
  EXPECT_EQ(read[0], 0x0400);
  EXPECT_EQ(read[1], 0x0400);
  EXPECT_EQ(output->deviceLeft, 0x0400 * 0xffff >> 12);
  SoundCloseOutput(output);
}

// Closes the output while its own callback is running, so the caller must not use the output once
// this returns. The counter belongs to the test and stays valid after the close.
void CloseOnDone(void* userData, SoundOutput* output, uint32_t) {
  SoundCloseOutput(output);
  ++*static_cast<int*>(userData);
}

TEST_F(DiskSoundOutput, AOneShotOutputMayCloseItselfFromItsCallback) {
  int closed = 0;
  SoundOutput* output = SoundOpenOutput(CloseOnDone, &closed, SoundDefaultDevice, 1, 22050, 8, 0, 0);
  ASSERT_EQ(SoundQueue(output, Block(std::vector<uint8_t>(500, 0x20))), 0u);
  // Waits for the output to leave the list rather than for the counter, which shows that the close
  // took effect.
  ASSERT_TRUE(PumpUntil([] { return FirstSoundOutput() == nullptr; }));
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(RaisedCode([&] { SoundIsPlaying(output); }), ErrInvalidObject);
}

struct Stream {
  // Pieces still to be queued; at 0 the feeder stops and the queue runs dry.
  int piecesLeft = 0;
  int next = 0;
};

// Keeps two pieces queued, one more from each done notice, as a streamed sound does.
void FeedPiece(void* userData, SoundOutput* output, uint32_t) {
  Stream* stream = static_cast<Stream*>(userData);
  if (stream->piecesLeft == 0) return;
  --stream->piecesLeft;
  // Each piece is filled with its own number, from 1 on, so the recording shows which piece is
  // playing and a gap shows as 0.
  std::vector<uint8_t> piece(2000, static_cast<uint8_t>(++stream->next));
  SoundQueue(output, Block(piece));
}

TEST_F(DiskSoundOutput, AStreamFedFromItsCallbackPlaysWithoutGaps) {
  Stream stream{6, 0};
  SoundOutput* output = SoundOpenOutput(FeedPiece, &stream, SoundDefaultDevice, 1, 11025, 8, 0, 0);
  // Without the many-slots flag there are two slots, and these calls fill both. From then on a
  // slot must be free by the time its done callback runs, or the piece queued there would be
  // refused.
  FeedPiece(&stream, output, EventSoundBlockDone);
  FeedPiece(&stream, output, EventSoundBlockDone);
  // piecesLeft reaches 0 while the last pieces are still queued, so the wait also needs the output
  // to have finished.
  ASSERT_TRUE(PumpUntil([&] { return stream.piecesLeft == 0 && !SoundIsPlaying(output); }));
  SoundCloseOutput(output);
  std::vector<uint8_t> heard = FromFirstSound(ReadBytes(PlayedFile()), 1);
  ASSERT_GE(heard.size(), 24000u);
  // Six pieces of 2000 samples make 12000, two bytes each once widened. Sample 1999 must be 1 and
  // sample 2000 must be 2.
  for (size_t i = 0; i < 12000; ++i) {
    ASSERT_EQ(heard[2 * i], 0) << "at " << i;
    ASSERT_EQ(heard[2 * i + 1], static_cast<uint8_t>(i / 2000 + 1)) << "at " << i;
  }
}

TEST_F(DiskSoundOutput, OpeningChecksItsArgumentsAndLeavesNothingBehind) {
  DoneLog log;
  struct Case {
    const char* what;
    SoundOutputCallback callback;
    uint32_t device, channels, rate, bits, formatCode;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"no callback", nullptr, 0, 1, 11025, 16, 0, ErrInvalidValue},
      {"no rate", LogDone, 0, 1, 0, 16, 0, ErrInvalidValue},
      {"three channels", LogDone, 0, 3, 11025, 16, 0, ErrDataFormat},
      {"24 bits", LogDone, 0, 1, 11025, 24, 0, ErrDataFormat},
      {"format code 1", LogDone, 0, 1, 11025, 16, 1, ErrDataFormat},
      {"an input identifier", LogDone, 0x53490001, 1, 11025, 16, 0, ErrInvalidValue},
      {"an identifier of no kind", LogDone, 0x12340000, 1, 11025, 16, 0, ErrInvalidValue},
      {"a device that is not there", LogDone, 0x53510007, 1, 11025, 16, 0, ErrSoundOutput},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(RaisedCode([&] {
                SoundOpenOutput(each.callback, &log, each.device, each.channels, each.rate, each.bits, each.formatCode, 0);
              }),
              each.expected)
        << each.what;
  }
  // Each failed open must leave the list of outputs empty.
  EXPECT_EQ(FirstSoundOutput(), nullptr);
  SoundOutput* output = SoundOpenOutput(LogDone, &log, 0x53510000, 1, 11025, 16, 0, 0);
  EXPECT_NE(output, nullptr) << "the first device by its identifier";
  SoundCloseOutput(output);
}

TEST_F(DiskSoundOutput, QueueingReportsByResultAndClosingIsForgiving) {
  DoneLog log;
  SoundOutput* output = SoundOpenOutput(LogDone, &log, SoundDefaultDevice, 1, 11025, 16, 0, 0);
  // SoundQueue returns its error codes, whereas SoundIsPlaying and SoundSetVolume raise theirs.
  // Null, a block without data and a block of length 0 are all ErrInvalidValue.
  EXPECT_EQ(SoundQueue(nullptr, Block({1, 2})), ErrInvalidValue);
  EXPECT_EQ(SoundQueue(output, SoundBuffer{}), ErrInvalidValue);
  SoundBuffer empty = Block({1, 2});
  empty.length = 0;
  EXPECT_EQ(SoundQueue(output, std::move(empty)), ErrInvalidValue);
  EXPECT_EQ(RaisedCode([] { SoundIsPlaying(nullptr); }), ErrInvalidValue);

  SoundCloseOutput(output);
  SoundCloseOutput(output);
  SoundCloseOutput(nullptr);
  // A closed output gives ErrInvalidObject, distinct from the ErrInvalidValue for null; only
  // closing again is accepted quietly.
  EXPECT_EQ(SoundQueue(output, Block({1, 2})), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { SoundIsPlaying(output); }), ErrInvalidObject);
  const uint16_t volume = 0x1000;
  EXPECT_EQ(RaisedCode([&] { SoundSetVolume(output, &volume, 1); }), ErrInvalidObject);
}

}  // namespace
}  // namespace tandrel
