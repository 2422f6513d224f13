/*
 * Captures sound from a file of known samples through the fixture's disk device and checks what
 * reaches the program. A capture test opens a channel, starts it and runs the event loop with
 * PumpUntil; meanwhile TakeBlocks is notified and drains the filled blocks into a Capture. The
 * collected bytes are compared with DeviceSamples put through Canonical, so byte order, sequence
 * and completeness are checked together. The channel holds a raw pointer to the Capture, which has
 * to outlive it. The size and buffer-count rules are tested apart, without a device.
 */
#include "sound/sound_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "sound/sound_channels.h"
#include "sound/sound_devices.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using sound_test::DiskSoundTest;
using sound_test::WriteBytes;
using testing::PumpUntil;
using testing::RaisedCode;

// Takes every block announced, as the voice path does: until no more wait.
struct Capture {
  std::vector<uint8_t> bytes;
  std::vector<size_t> blockLengths;
  // Counts filled-block events even while takeBlocks is false. One notice may drain several
  // blocks, so this need not equal blockLengths.size().
  int notices = 0;
  bool takeBlocks = true;
};

// Starts with more set, so that one notice leads to at least one attempt, and also stops at an
// empty block: an earlier notice may already have drained the queue.
void TakeBlocks(void* userData, SoundInput* input, uint32_t event) {
  Capture* capture = static_cast<Capture*>(userData);
  if (event != EventSoundBlockFilled) return;
  ++capture->notices;
  if (!capture->takeBlocks) return;
  bool more = true;
  while (more) {
    SoundBuffer block = SoundNextBlock(input, &more);
    if (!block.data) break;
    capture->blockLengths.push_back(block.length);
    capture->bytes.insert(capture->bytes.end(), block.data.get(), block.data.get() + block.length);
  }
}

// 16-bit little-endian samples as the device delivers them, and the same in the
// program's big-endian order.
std::vector<uint8_t> DeviceSamples(size_t count) {
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) {
    // The cast wraps modulo 65536. Because 977 is odd, no value repeats within 65536 samples, so a
    // lost, repeated or swapped block cannot compare equal. Sample 0 is 3, stored as 03 00.
    uint16_t sample = static_cast<uint16_t>(i * 977 + 3);
    bytes[2 * i] = static_cast<uint8_t>(sample);
    bytes[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
  }
  return bytes;
}

std::vector<uint8_t> Canonical(std::vector<uint8_t> bytes) {
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
  return bytes;
}

class DiskSoundInput : public DiskSoundTest {
 protected:
  void SetUp() override {
    // The file has to be there before a device is started on it. CapturedFile() is called ahead of
    // the base SetUp, so its path must be usable by then. 22050 samples are two seconds of mono at
    // 11025 Hz.
    WriteBytes(CapturedFile(), DeviceSamples(22050));
    DiskSoundTest::SetUp();
  }
};

TEST(SoundCaptureRules, BlockSizeIsWholeFramesAndEven) {
  struct Case {
    uint32_t requested, bits, channels, expected;
  };
  // A frame is bits / 8 * channels bytes. 1001 bytes of 16-bit stereo hold 250 whole frames of 4,
  // giving 1000. 8-bit mono has 1-byte frames, yet 1001 still drops to 1000 because the size must
  // be even. A request below the smallest block gives 0.
  const Case cases[] = {
      {1001, 16, 1, 1000}, {1001, 16, 2, 1000}, {1001, 8, 1, 1000}, {1003, 8, 2, 1002},
      {1, 16, 1, 0},       {3, 16, 2, 0},       {1, 8, 1, 0},       {2, 8, 1, 2},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(SoundCaptureBlockSize(each.requested, each.bits, each.channels), each.expected)
        << each.requested << " bytes, " << each.bits << "-bit, " << each.channels << " channels";
  }
}

TEST(SoundCaptureRules, AboutHalfAMegabyteOfBuffersBetweenTwoAnd128) {
  struct Case {
    uint32_t blockSize, buffers;
  };
  // The count is 524288 / blockSize rounded down, then held to 2..128: 8832 gives 59, 640 would
  // give 819 and is capped, 400000 would give 1 and is raised. 174762 and 174763 lie on either
  // side of the step from 3 to 2.
  for (Case each : {Case{8832, 59}, Case{640, 128}, Case{400000, 2}, Case{4096, 128}, Case{8192, 64},
                    Case{262144, 2}, Case{174763, 2}, Case{174762, 3}}) {
    EXPECT_EQ(SoundCaptureBufferCount(each.blockSize), each.buffers) << each.blockSize;
  }
}

TEST_F(DiskSoundInput, HandsOutTheDevicesSamplesOnceAndInOrder) {
  struct Case {
    uint32_t channels;
    uint32_t requested;
  };
  for (Case format : {Case{1, 1001}, Case{2, 1001}}) {
    SCOPED_TRACE(::testing::Message() << format.channels << " channels");
    Capture capture;
    SoundInput* input = SoundOpenInput(TakeBlocks, &capture, SoundDefaultDevice, format.requested, format.channels,
                                       11025, 16, 0);
    SoundStartInput(input);
    ASSERT_TRUE(PumpUntil([&] { return capture.bytes.size() >= 12000; }));
    SoundCloseInput(input);
    // The number of blocks depends on timing, so the expected list takes its size from the
    // capture; what is fixed is that each block has 1000 bytes, the request of 1001 rounded down.
    std::vector<size_t> lengths(capture.blockLengths.size(), 1000);
    EXPECT_EQ(capture.blockLengths, lengths);
    // 6000 samples are the 12000 bytes waited for. The second format expects the same start, so a
    // newly opened device must read the file from its beginning again.
    std::vector<uint8_t> expected = Canonical(DeviceSamples(6000));
    ASSERT_GE(capture.bytes.size(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), capture.bytes.begin()));
  }
}

TEST_F(DiskSoundInput, BlocksWaitInTheReadyQueueUntilTaken) {
  Capture capture;
  capture.takeBlocks = false;
  SoundInput* input = SoundOpenInput(TakeBlocks, &capture, SoundDefaultDevice, 8832, 1, 11025, 16, 0);
  SoundStartInput(input);
  EXPECT_EQ(input->bufferCount, 59u);
  // Three notices with nothing taken mean three blocks waiting: two are taken below and at least
  // one is left for the close.
  ASSERT_TRUE(PumpUntil([&] { return capture.notices >= 3; }));
  bool more = false;
  SoundBuffer first = SoundNextBlock(input, &more);
  ASSERT_TRUE(first.data);
  EXPECT_EQ(first.length, 8832u);
  EXPECT_TRUE(more);
  std::vector<uint8_t> expected = Canonical(DeviceSamples(4416));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first.data.get()));
  SoundBuffer second = SoundNextBlock(input, &more);
  ASSERT_TRUE(second.data);
  expected = Canonical(DeviceSamples(8832));
  // A block of 8832 bytes is 4416 samples, so the second one must match the second half of 8832
  // samples.
  EXPECT_TRUE(std::equal(expected.begin() + 8832, expected.end(), second.data.get()));
  // Closing with blocks still waiting frees them.
  SoundCloseInput(input);
}

TEST_F(DiskSoundInput, StartingTwiceIsABreachAndStoppingReleasesEverything) {
  Capture capture;
  SoundInput* input = SoundOpenInput(TakeBlocks, &capture, SoundDefaultDevice, 640, 1, 11025, 16, 0);
  EXPECT_FALSE(input->running);
  SoundStartInput(input);
  AudioDevice* device = input->device.get();
  EXPECT_EQ(input->bufferCount, 128u);
  // The refused second start must leave the running capture as it was, with the same device
  // object.
  EXPECT_EQ(RaisedCode([&] { SoundStartInput(input); }), ErrProtocolBreach);
  EXPECT_TRUE(input->running);
  EXPECT_EQ(input->device.get(), device);

  ASSERT_TRUE(PumpUntil([&] { return capture.notices >= 2; }));
  SoundStopInput(input);
  // A second stop has to pass without raising.
  SoundStopInput(input);
  EXPECT_FALSE(input->running);
  EXPECT_EQ(input->device, nullptr);
  EXPECT_TRUE(std::none_of(std::begin(input->slots), std::end(input->slots), [](const SoundSlot& slot) { return bool(slot.data); }));
  // Notices already on their way when it stopped find nothing.
  int noticesAtStop = capture.notices;
  // The condition is never true, so the loop runs for its full limit and any late notice would be
  // delivered and counted.
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(capture.notices, noticesAtStop);
  bool more = true;
  EXPECT_FALSE(SoundNextBlock(input, &more).data);
  EXPECT_FALSE(more);

  // A stopped input starts again from the device's beginning.
  capture.bytes.clear();
  SoundStartInput(input);
  // Two blocks of 640 bytes, or 640 samples. The bytes were cleared first, so samples from before
  // the stop cannot satisfy the wait.
  ASSERT_TRUE(PumpUntil([&] { return capture.bytes.size() >= 1280; }));
  std::vector<uint8_t> expected = Canonical(DeviceSamples(640));
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), capture.bytes.begin()));
  SoundCloseInput(input);
}

TEST_F(DiskSoundInput, OpeningChecksItsArgumentsAndCreatesNothingOnFailure) {
  Capture capture;
  struct Case {
    const char* what;
    SoundInputCallback callback;
    uint32_t device, blockSize, channels, rate, bits, formatCode;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"no callback", nullptr, 0, 1000, 1, 11025, 16, 0, ErrInvalidValue},
      {"no rate", TakeBlocks, 0, 1000, 1, 0, 16, 0, ErrInvalidValue},
      {"no whole frame", TakeBlocks, 0, 1, 1, 11025, 16, 0, ErrInvalidValue},
      {"three channels", TakeBlocks, 0, 1000, 3, 11025, 16, 0, ErrDataFormat},
      {"24 bits", TakeBlocks, 0, 1000, 1, 11025, 24, 0, ErrDataFormat},
      {"format code 2", TakeBlocks, 0, 1000, 1, 11025, 16, 2, ErrDataFormat},
      {"an output identifier", TakeBlocks, 0x53510000, 1000, 1, 11025, 16, 0, ErrInvalidValue},
  };
  for (const Case& each : cases) {
    EXPECT_EQ(RaisedCode([&] {
                SoundOpenInput(each.callback, &capture, each.device, each.blockSize, each.channels, each.rate,
                               each.bits, each.formatCode);
              }),
              each.expected)
        << each.what;
  }
  // Each failed open must leave no channel in the list.
  EXPECT_EQ(FirstSoundInput(), nullptr);

  // The device is opened only by the start, and a device that is not there fails it.
  SoundInput* input = SoundOpenInput(TakeBlocks, &capture, 0x53490009, 1000, 1, 11025, 16, 0);
  EXPECT_EQ(RaisedCode([&] { SoundStartInput(input); }), ErrSoundInput);
  EXPECT_FALSE(input->running);
  SoundCloseInput(input);
  // Closing again, or closing null, is accepted quietly; the other calls on a closed input raise
  // ErrInvalidObject, while null raises ErrInvalidValue.
  SoundCloseInput(input);
  SoundCloseInput(nullptr);
  bool more = true;
  EXPECT_EQ(RaisedCode([&] { SoundNextBlock(input, &more); }), ErrInvalidObject);
  // The flag is cleared even when the call raises, so a loop that tests it ends.
  EXPECT_FALSE(more);
  EXPECT_EQ(RaisedCode([&] { SoundStartInput(input); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { SoundStopInput(input); }), ErrInvalidObject);
  EXPECT_EQ(RaisedCode([&] { SoundNextBlock(nullptr, nullptr); }), ErrInvalidValue);
}

// Uses the plain fixture, which skips the SetUp that writes the captured file. The open still
// succeeds; the start fails and must give back whatever buffers it had allocated.
TEST_F(DiskSoundTest, AMissingCaptureSourceFailsTheStartAndHoldsNothing) {
  Capture capture;
  SoundInput* input = SoundOpenInput(TakeBlocks, &capture, SoundDefaultDevice, 1000, 1, 11025, 16, 0);
  EXPECT_EQ(RaisedCode([&] { SoundStartInput(input); }), ErrSoundInput);
  EXPECT_FALSE(input->running);
  EXPECT_EQ(input->bufferCount, 0u);
  EXPECT_TRUE(std::none_of(std::begin(input->slots), std::end(input->slots), [](const SoundSlot& slot) { return bool(slot.data); }));
  SoundCloseInput(input);
}

}  // namespace
}  // namespace tandrel
