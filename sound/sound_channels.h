// The records behind SoundOutput and SoundInput and the two lists of open channels.
// Device notices cross from the audio thread to the main thread as a channel id,
// never a pointer: a notice for a channel that has closed meanwhile finds no id and
// is dropped. Each record's slot table is shared with the audio thread: an output's
// is guarded by the lock of the device stream it is mixed into, an input's by its
// own lock; everything else belongs to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "base/live_set.h"
#include "base/memory.h"
#include "sound/sdl_audio_backend.h"
#include "sound/sound_input.h"
#include "sound/sound_output.h"
#include "sound/stream_conversion.h"

namespace tandrel {

constexpr uint32_t SoundSlotsMax = 128;

// Slot numbers in order, at most SoundSlotsMax of them.
class SlotRing {
 public:
  bool Empty() const { return count == 0; }
  uint8_t Front() const { return numbers[first]; }
  void Push(uint8_t slot) { numbers[(first + count++) % SoundSlotsMax] = slot; }
  void Pop() {
    first = static_cast<uint8_t>((first + 1) % SoundSlotsMax);
    --count;
  }
  void Clear() { first = 0, count = 0; }

 private:
  uint8_t numbers[SoundSlotsMax] = {};
  uint8_t first = 0;
  uint32_t count = 0;
};

// A slot is free while it holds no block.
struct SoundSlot {
  MemBlock data;
  size_t length = 0;  // output: the block's bytes; input: the block size
};

struct MixedStream;

struct SoundOutput {
  SoundOutput* next = nullptr;  // the open outputs
  uint32_t id = 0;  // changed only under the stream's lock: the audio thread reads it
  SoundOutputCallback callback = nullptr;
  void* userData = nullptr;
  MixedStream* stream = nullptr;  // the device stream it is mixed into; none once the device has gone
  SoundFormat format;             // of the blocks queued here
  SoundFormat streamFormat;       // what they are converted to
  StreamCarry carry;              // the resampler's sample from the block before
  uint16_t leftVolume = SoundVolumeUnity;
  uint16_t rightVolume = SoundVolumeUnity;
  uint16_t bits = 0;
  uint16_t channels = 0;
  uint8_t queuedCount = 0;
  uint8_t slotCount = 0;
  size_t queuedBytes = 0;  // of the blocks not yet finished, as they were queued

  // Shared with the audio thread, under the stream's lock.
  uint16_t deviceLeft = 0xffff;  // 0xffff is full
  uint16_t deviceRight = 0xffff;
  SlotRing playOrder;      // queued slots, oldest first
  size_t playedBytes = 0;  // of the oldest queued block
  bool lossPosted = false;
  SoundSlot slots[SoundSlotsMax];
  size_t queuedLengths[SoundSlotsMax] = {};  // each slot's block as it was queued
};

struct SoundInput {
  SoundInput* next = nullptr;  // the open inputs
  uint32_t id = 0;
  SoundInputCallback callback = nullptr;
  void* userData = nullptr;
  AudioDevicePtr device;  // only while running
  int32_t deviceIndex = -1;  // -1: the default device
  uint32_t rate = 0;
  uint32_t blockSize = 0;
  uint16_t bits = 0;
  uint16_t channels = 0;
  bool running = false;
  uint32_t run = 0;          // counts starts, so a notice from an earlier run is dropped
  uint32_t bufferCount = 0;  // slots in use while running
  SlotRing ready;            // announced blocks, oldest first

  // Shared with the audio thread.
  std::mutex lock;
  SlotRing fillOrder;      // empty buffers given to the device, in order
  size_t filledBytes = 0;  // of the first of them
  bool lossPosted = false;
  SoundSlot slots[SoundSlotsMax];
};

// Main thread, from the device stream's notices: a block of the channel with this id
// has played; the channel's device has gone.
void SoundOutputBlockPlayed(uint32_t id, uint32_t slot, uint32_t, uint32_t);
void SoundOutputDeviceLost(SoundOutput* output);

// A fresh id for a channel's notices, never 0 and not reused for four billion opens.
uint32_t NextSoundChannelId();

// The lists own their records; a channel is alive from its link to its unlink.
// Lookups by pointer compare addresses only, so a stale pointer is never read.
LiveSet<SoundOutput>& LiveSoundOutputs();
LiveSet<SoundInput>& LiveSoundInputs();
void LinkSoundOutput(SoundOutput* output);
bool UnlinkSoundOutput(SoundOutput* output);
SoundOutput* FindSoundOutput(const SoundOutput* output);
SoundOutput* FindSoundOutputById(uint32_t id);
SoundOutput* FirstSoundOutput();

void LinkSoundInput(SoundInput* input);
bool UnlinkSoundInput(SoundInput* input);
SoundInput* FindSoundInput(const SoundInput* input);
SoundInput* FindSoundInputById(uint32_t id);
SoundInput* FirstSoundInput();

}  // namespace tandrel
