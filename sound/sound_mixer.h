// The device streams behind the output channels: one open SDL device per physical
// output, into which every channel on that device is mixed on the audio thread, each
// at its own volume, summed and held to the sample range. A stream opens with the
// first channel on its device and closes after the last, so any number of channels
// play at once, and opening or closing one never touches the device of the others.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "sound/sdl_audio_backend.h"
#include "sound/sound_format.h"

namespace tandrel {

struct SoundOutput;

// Streams play 16-bit sound at the rate of the channel that opens them when it lies
// here, else at StreamRateFallback, with that channel's channel count. So a lone
// channel plays exactly as given (8-bit sound widened), and the device buffer (about 20 ms, which a
// close may wait for) stays short whatever rate a channel names.
constexpr uint32_t StreamRateMin = 4000;
constexpr uint32_t StreamRateMax = 96000;
constexpr uint32_t StreamRateFallback = 44100;

struct MixedStream {
  MixedStream* next = nullptr;  // the open streams (main thread)
  std::string deviceName;       // empty: the system's default device
  int32_t deviceIndex = -1;
  SoundFormat format;
  AudioDevicePtr device;
  bool lost = false;  // the device has gone; new channels get a stream of their own

  // Shared with the audio thread: the channels mixed here, their slot tables,
  // volumes and play positions.
  std::mutex lock;
  std::vector<SoundOutput*> channels;

  // The audio thread's own: notices gathered under the lock, posted after it.
  struct Notice {
    uint32_t id;
    uint32_t slot;  // UINT32_MAX: the device was lost
  };
  std::vector<Notice> notices;
};

// Adds the channel to the open stream of that device (-1: the default), opening it
// with the channel's format when there is none. False when the device cannot be
// opened. Sets output->stream and output->streamFormat.
bool MixerAttach(SoundOutput* output, int32_t deviceIndex);
// Takes the channel out of its stream; once this returns the audio thread no longer
// reads the channel. The last channel's stream is closed.
void MixerDetach(SoundOutput* output);

// Mixes the stream's channels into one buffer of its format, as the audio thread
// does for each device buffer; the blocks that finished are left in stream.notices.
void MixerMix(MixedStream& stream, uint8_t* out, size_t length);

// The frames of a stream's device buffer (what it adds to the delay), 0 without one.
uint32_t MixerBufferFrames(const MixedStream* stream);

}  // namespace tandrel
