// Output channels: a channel of a sound device into which the program queues blocks
// of canonical samples. Every channel on one device is mixed into that device's one
// stream (sound_mixer.h), so any number play at once; each finished block is freed
// on the main thread and reported to the channel's callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/error.h"
#include "sound/sound_format.h"

namespace tandrel {

struct SoundOutput;

// Runs on the main thread inside the dispatch guard; event is EventSoundBlockDone.
// The callback may close its own channel.
using SoundOutputCallback = void (*)(void* userData, SoundOutput* output, uint32_t event);

// Opening flag: 128 slots (the voice stream) instead of 2 (one-shot and streamed sounds).
constexpr uint32_t SoundOutputManySlots = 0x1;

// Opens an output on device (0: the default, else an output identifier) for channels
// 1 or 2, bits 8 or 16, format code 0. Raises ErrInvalidValue without callback or
// rate or for a device that is not an output, ErrDataFormat for other formats, and
// ErrSoundOutput when the device cannot be opened. Volumes start at 0x1000.
SoundOutput* SoundOpenOutput(SoundOutputCallback callback, void* userData, uint32_t device, uint32_t channels,
                             uint32_t rate, uint32_t bits, uint32_t formatCode, uint32_t flags);

// Stops at once: blocks not yet played are freed without callbacks, and notices
// still on their way find nothing. Null and closed channels are ignored.
void SoundCloseOutput(SoundOutput* output);

struct SoundOutputDeleter {
  void operator()(SoundOutput* output) const { SoundCloseOutput(output); }
};
using OwnedOutput = std::unique_ptr<SoundOutput, SoundOutputDeleter>;

// Makes the channel what a new one at rate would be: queued blocks are dropped
// without callbacks, volumes go back to 0x1000, and further blocks are converted from
// rate. Nothing is closed or opened, so it never waits for the device. False (and
// nothing changed) when the channel's device has gone; a rate of 0 raises
// ErrInvalidValue.
bool SoundRestartOutput(SoundOutput* output, uint32_t rate);

// Queues a block of canonical samples; the channel takes the buffer in every case
// and frees it on failure. Never raises: 0 on success, ErrInvalidValue (no channel or
// empty block), ErrInvalidObject (closed channel), ErrLimitExceeded (every slot busy,
// or a block that would pass StreamBlockMax once converted: a dropped block),
// ErrSoundOutput (the device has gone away). On a mono channel a volume above 0x1000
// is applied to the block here, as software gain.
ErrorCode SoundQueue(SoundOutput* output, SoundBuffer buffer);

// True while blocks are queued that have not finished; false once the queue ran dry.
bool SoundIsPlaying(SoundOutput* output);
// The bytes of the queued blocks that have not finished.
size_t SoundQueuedBytes(SoundOutput* output);

// One value sets both sides, two set left and right; values above 0x1000 are kept
// for the software gain while the device side stays at full.
void SoundSetVolume(SoundOutput* output, const uint16_t* volumes, uint32_t count);
// Writes (left + right) / 2 for count 1, left and right for 2 or more; returns how
// many values were written.
uint32_t SoundGetVolume(SoundOutput* output, uint16_t* volumes, uint32_t count);

}  // namespace tandrel
