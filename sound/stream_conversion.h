// Turns a channel's blocks into the format of the device stream they are mixed into:
// sample size, channel count and rate. Runs on the main thread when a block is
// queued, so the audio thread only adds ready samples. Rates are converted with the
// layer's linear resampler; the last sample of each block is carried into the next,
// so a stream cut into blocks plays as one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/error.h"
#include "sound/sound_format.h"

namespace tandrel {

// A converted block larger than this is refused: a channel at 1 Hz on a 44100 Hz
// stream would otherwise turn one block into gigabytes.
constexpr size_t StreamBlockMax = 64 << 20;

// What one channel carries from block to block.
struct StreamCarry {
  bool held = false;
  int16_t samples[2] = {};  // the last frame of the block before, 16-bit
  uint64_t position = 0;    // of the next output frame from that one, 32.32
};

// Converts canonical sound of format from into the device form of format to (8 bits
// unsigned or 16 bits little-endian, as SoundToDevice gives). Equal formats are
// converted in place and keep the block. ErrLimitExceeded when the result would pass
// StreamBlockMax; a block that gives no frame yet (one sample held back for the next)
// comes back with length 0.
ErrorCode SoundConvertForStream(SoundBuffer& block, const SoundFormat& from, const SoundFormat& to, StreamCarry& carry);

}  // namespace tandrel
