// Input channels: capture from a sound device in blocks of a fixed size. While the
// channel runs, SDL's audio thread fills the channel's buffers; each whole block is
// put in the ready queue on the main thread and announced to the callback, and
// SoundNextBlock hands the blocks out one at a time, oldest first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "sound/sound_format.h"

namespace tandrel {

struct SoundInput;

// Runs on the main thread inside the dispatch guard; event is EventSoundBlockFilled.
using SoundInputCallback = void (*)(void* userData, SoundInput* input, uint32_t event);

// The block size a request gives: whole frames, rounded down to an even byte count;
// 0 when not even one fits.
uint32_t SoundCaptureBlockSize(uint32_t requested, uint32_t bits, uint32_t channels);
// How many buffers capture keeps with the device: about 512 KB, 2 to 128 of them.
uint32_t SoundCaptureBufferCount(uint32_t blockSize);

// Creates a stopped input for device (0: the default, else an input identifier).
// Raises ErrInvalidValue without callback or rate, for a block size that holds no
// frame, or for a device that is not an input; ErrDataFormat unless channels are 1
// or 2, bits 8 or 16 and the format code 0. Nothing is opened yet.
SoundInput* SoundOpenInput(SoundInputCallback callback, void* userData, uint32_t device, uint32_t blockSize,
                           uint32_t channels, uint32_t rate, uint32_t bits, uint32_t formatCode);

// Opens the device and starts capture. Raises ErrInvalidObject for a closed channel,
// ErrProtocolBreach when it already runs, ErrSoundInput when the device cannot be
// opened; a failed start leaves the channel stopped with nothing held.
void SoundStartInput(SoundInput* input);

// Stops capture and releases the device and every buffer, including blocks that
// were announced but not taken. Nothing when the channel is not running.
void SoundStopInput(SoundInput* input);

// Stops and frees the channel; null and closed channels are ignored.
void SoundCloseInput(SoundInput* input);

struct SoundInputDeleter {
  void operator()(SoundInput* input) const { SoundCloseInput(input); }
};
using OwnedInput = std::unique_ptr<SoundInput, SoundInputDeleter>;

// The oldest captured block, canonical (16-bit big-endian), or an empty buffer when
// none waits; the caller owns it. more, when given, tells whether further blocks
// wait. Raises ErrInvalidObject for a closed channel.
SoundBuffer SoundNextBlock(SoundInput* input, bool* more);

}  // namespace tandrel
