/*
 * Checks how device names are converted, how outputs and inputs are listed, how shutdown ends open
 * channels, and what callers see when no sound driver can start. Callbacks reach a test through a
 * user-data pointer, here to one counter shared by an output and two inputs. Notices arrive while
 * the loop is pumped, so the shutdown test sleeps to leave them pending, then shuts down, and
 * pumps last.
 */
#include "sound/sound_devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "sound/sound_beep.h"
#include "sound/sound_channels.h"
#include "sound/sound_input.h"
#include "sound/sound_output.h"
#include "sound/sound_startup.h"
#include "tests/sound/sound_device_fixture.h"
#include "tests/support/loop_pump.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using sound_test::DiskSoundTest;
using sound_test::SoundDriverTest;
using testing::RaisedCode;

// Byte 0 holds the length and the text starts at byte 1, so no terminator is relied on.
std::string NameOf(const uint8_t* name) { return std::string(reinterpret_cast<const char*>(name + 1), name[0]); }

void Ignore(void*, SoundOutput*, uint32_t) {}
void IgnoreInput(void*, SoundInput*, uint32_t) {}

TEST(SoundDeviceName, SystemNamesBecomeShortWindows1252Names) {
  // A well-formed sequence with no counterpart gives one question mark, a malformed one gives a
  // mark per byte: F0 9F 8E A4 becomes a single mark, ED A0 80 becomes three.
  struct Case {
    const char* utf8;
    std::string expected;
  };
  const Case cases[] = {
      {"Built-in Audio", "Built-in Audio"},
      {"Caf\xc3\xa9 Stereo", "Caf\xe9 Stereo"},
      {"\xe2\x82\xac \xe2\x80\x9cUSB\xe2\x80\x9d \xe2\x84\xa2", "\x80 \x93USB\x94 \x99"},
      {"\xe6\x97\xa5\xe6\x9c\xac", "??"},                   // no such characters in the code page
      {"bad \xff\xc3 end", "bad ?? end"},                    // malformed bytes
      {"\xc0\xaf \xed\xa0\x80", "?? ???"},                   // an overlong form and a surrogate, byte by byte
      {"\xf0\x9f\x8e\xa4 mic", "? mic"},                     // beyond the basic plane
      {"", "unknown"},
      {nullptr, "unknown"},
  };
  for (const Case& each : cases) {
    uint8_t name[SoundDeviceNameMax + 1] = {};
    SoundDeviceName(each.utf8, name);
    EXPECT_EQ(NameOf(name), each.expected) << (each.utf8 ? each.utf8 : "(none)");
  }

  std::string longName(100, 'x');
  uint8_t name[SoundDeviceNameMax + 1] = {};
  SoundDeviceName(longName.c_str(), name);
  EXPECT_EQ(name[0], 63);
}

TEST_F(DiskSoundTest, ListsGiveEachDeviceItsKindAndNumber) {
  size_t size = 0;
  SoundDeviceListPtr outputs = SoundListOutputs(&size);
  ASSERT_TRUE(outputs);
  ASSERT_EQ(outputs->count, 1u);
  EXPECT_EQ(size, sizeof(SoundDeviceList) + sizeof(SoundDeviceEntry));
  // The upper 16 bits tell outputs (0x5351) from inputs (0x5349); the lower 16 are zero for the
  // single device in each list.
  EXPECT_EQ(outputs->Entries()[0].identifier, 0x53510000u);
  EXPECT_EQ(NameOf(outputs->Entries()[0].name), "System audio output device");

  SoundDeviceListPtr inputs = SoundListInputs(nullptr);
  ASSERT_TRUE(inputs);
  ASSERT_EQ(inputs->count, 1u);
  EXPECT_EQ(inputs->Entries()[0].identifier, 0x53490000u);
  EXPECT_EQ(NameOf(inputs->Entries()[0].name), "System audio capture device");
}

struct Notices {
  int count = 0;
};
void CountOutput(void* userData, SoundOutput*, uint32_t) { ++static_cast<Notices*>(userData)->count; }
void CountInput(void* userData, SoundInput*, uint32_t) { ++static_cast<Notices*>(userData)->count; }

TEST_F(DiskSoundTest, ShutdownClosesEveryChannelInWhateverStateItIs) {
  sound_test::WriteBytes(CapturedFile(), std::vector<uint8_t>(44100, 1));
  Notices notices;
  SoundOutput* playing = SoundOpenOutput(CountOutput, &notices, SoundDefaultDevice, 1, 11025, 16, 0, SoundOutputManySlots);
  // At 22050 bytes a second a 2000-byte block lasts about 91 ms, so at that pace five of them
  // outlast the 150 ms wait below.
  for (int i = 0; i < 5; ++i) {
    SoundBuffer block = SoundAllocateBlock(2000);
    std::fill_n(block.data.get(), 2000, uint8_t{7});
    ASSERT_EQ(SoundQueue(playing, std::move(block)), 0u);
  }
  SoundInput* capturing = SoundOpenInput(CountInput, &notices, SoundDefaultDevice, 500, 1, 11025, 16, 0);
  SoundStartInput(capturing);
  SoundOpenInput(CountInput, &notices, SoundDefaultDevice, 500, 1, 11025, 16, 0);  // never started
  // Let notices get under way, then end everything before they are delivered.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  SoundShutdown();
  EXPECT_EQ(FirstSoundOutput(), nullptr);
  EXPECT_EQ(FirstSoundInput(), nullptr);
  // The predicate stays false, so the loop runs to its full limit and a notice left over from the
  // shutdown would still be counted.
  testing::PumpUntil([] { return false; }, 100);
  EXPECT_EQ(notices.count, 0);
  // The layer starts again on the next use.
  EXPECT_TRUE(SoundListOutputs());
}

// No sound driver at all: the program must go on without sound.
class NoSoundSystem : public SoundDriverTest {
 protected:
  void SetUp() override { StartDriver("no-such-driver"); }
};

TEST_F(NoSoundSystem, ListsAreEmptyAndOpeningFailsWithTheSoundErrors) {
  EXPECT_FALSE(SoundAvailable());
  // 99 is there to be overwritten: when no list can be made, the size must still be set to 0.
  size_t size = 99;
  EXPECT_FALSE(SoundListOutputs(&size));
  EXPECT_EQ(size, 0u);
  size = 99;
  EXPECT_FALSE(SoundListInputs(&size));
  EXPECT_EQ(size, 0u);

  EXPECT_EQ(RaisedCode([] { SoundOpenOutput(Ignore, nullptr, SoundDefaultDevice, 1, 11025, 16, 0, 0); }), ErrSoundOutput);
  // Without a driver an input can still be opened and raises its error at the start, whereas an
  // output raises it at opening. The input therefore exists and has to be closed.
  SoundInput* input = SoundOpenInput(IgnoreInput, nullptr, SoundDefaultDevice, 1000, 1, 11025, 16, 0);
  EXPECT_EQ(RaisedCode([&] { SoundStartInput(input); }), ErrSoundInput);
  SoundCloseInput(input);

  EXPECT_EQ(RaisedCode([] { SoundBeep(); }), 0u);
  EXPECT_EQ(FirstSoundOutput(), nullptr);
}

}  // namespace
}  // namespace tandrel
