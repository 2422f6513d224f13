#include "sound/sound_mixer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "base/main_thread_calls.h"
#include "sound/sound_channels.h"

namespace tandrel {

namespace {

MixedStream* streams = nullptr;

// Samples mixed per pass: a whole number of frames of every format, on the stack.
constexpr size_t MixChunkSamples = 1024;

// Main thread: the stream's device has gone away; every channel on it goes quiet.
void StreamChannelLost(uint32_t id, uint32_t, uint32_t, uint32_t);

// Adds one channel's queued samples to the chunk, oldest block first, and notes each
// block that has now been played in full.
void MixChannel(MixedStream& stream, SoundOutput& channel, int32_t* mix, size_t count) {
  const bool wide = stream.format.bits == 16;
  const size_t sampleBytes = wide ? 2 : 1;
  int32_t volumes[2] = {channel.deviceLeft, channel.deviceRight};
  if (stream.format.channels == 1) volumes[0] = volumes[1] = (volumes[0] + volumes[1]) / 2;
  const bool full = volumes[0] == 0xffff && volumes[1] == 0xffff;
  const size_t sideMask = stream.format.channels == 2 ? 1 : 0;
  size_t at = 0;
  while (!channel.playOrder.Empty()) {
    uint8_t number = channel.playOrder.Front();
    SoundSlot& slot = channel.slots[number];
    size_t take = std::min(count - at, (slot.length - channel.playedBytes) / sampleBytes);
    const uint8_t* bytes = slot.data.get() + channel.playedBytes;
    for (size_t j = 0; j < take; ++j) {
      int32_t sample = wide ? static_cast<int16_t>(bytes[2 * j] | (bytes[2 * j + 1] << 8)) : int32_t{bytes[j]} - 0x80;
      // As the hardware's own volume would: scaled toward zero, 0xffff being full.
      if (!full) sample = sample * volumes[(at + j) & sideMask] / 0xffff;
      mix[at + j] += sample;
    }
    at += take;
    channel.playedBytes += take * sampleBytes;
    if (channel.playedBytes < slot.length) break;  // the chunk is full
    channel.playOrder.Pop();
    channel.playedBytes = 0;
    stream.notices.push_back({channel.id, number});
    if (at == count) break;
  }
}

// Audio thread: a whole device buffer, or notices of loss for every channel.
void FillStream(void* context, uint8_t* out, size_t length, bool deviceLost) {
  MixedStream& stream = *static_cast<MixedStream*>(context);
  if (deviceLost) {
    std::lock_guard guard(stream.lock);
    for (SoundOutput* channel : stream.channels) {
      if (channel->lossPosted) continue;
      channel->lossPosted = true;
      stream.notices.push_back({channel->id, UINT32_MAX});
    }
    std::memset(out, stream.format.bits == 16 ? 0x00 : 0x80, length);
  } else {
    MixerMix(stream, out, length);
  }
  // Posted outside the lock, so the stream's lock is never held while the queue's is taken.
  for (const MixedStream::Notice& notice : stream.notices) {
    if (notice.slot == UINT32_MAX)
      PostMainThreadCall(StreamChannelLost, notice.id, 0, 0, 0);
    else
      PostMainThreadCall(SoundOutputBlockPlayed, notice.id, notice.slot, 0, 0);
  }
  stream.notices.clear();
}

void StreamChannelLost(uint32_t id, uint32_t, uint32_t, uint32_t) {
  SoundOutput* output = FindSoundOutputById(id);
  if (!output || !output->stream) return;
  output->stream->lost = true;
  SoundOutputDeviceLost(output);
}

void UnlinkStream(MixedStream* stream) {
  for (MixedStream** link = &streams; *link; link = &(*link)->next) {
    if (*link == stream) {
      *link = stream->next;
      return;
    }
  }
}

SoundFormat StreamFormatFor(const SoundFormat& channel) {
  SoundFormat format = channel;
  // 8-bit sound widens without loss; the mix of many calls needs the 16 bits.
  format.bits = 16;
  if (format.rate < StreamRateMin || format.rate > StreamRateMax) format.rate = StreamRateFallback;
  return format;
}

}  // namespace

// The sum of every channel, held to the sample range; silence where none has
// anything queued.
void MixerMix(MixedStream& stream, uint8_t* out, size_t length) {
  const bool wide = stream.format.bits == 16;
  const size_t sampleBytes = wide ? 2 : 1;
  std::lock_guard guard(stream.lock);
  int32_t mix[MixChunkSamples];
  for (size_t done = 0; done < length;) {
    size_t count = std::min(MixChunkSamples, (length - done) / sampleBytes);
    if (count == 0) {
      std::memset(out + done, wide ? 0x00 : 0x80, length - done);
      break;
    }
    std::fill_n(mix, count, 0);
    for (SoundOutput* channel : stream.channels) MixChannel(stream, *channel, mix, count);
    uint8_t* at = out + done;
    if (wide) {
      for (size_t i = 0; i < count; ++i) {
        int32_t sample = std::clamp(mix[i], -32768, 32767);
        at[2 * i] = static_cast<uint8_t>(sample);
        at[2 * i + 1] = static_cast<uint8_t>(sample >> 8);
      }
    } else {
      for (size_t i = 0; i < count; ++i) at[i] = static_cast<uint8_t>(std::clamp(mix[i], -128, 127) + 0x80);
    }
    done += count * sampleBytes;
  }
}

bool MixerAttach(SoundOutput* output, int32_t deviceIndex) {
  std::string name;
  if (deviceIndex >= 0 && !AudioBackendName(false, static_cast<uint32_t>(deviceIndex), name)) return false;
  MixedStream* stream = streams;
  while (stream && (stream->lost || stream->deviceIndex != deviceIndex || stream->deviceName != name))
    stream = stream->next;
  if (!stream) {
    std::unique_ptr<MixedStream> opened(new (std::nothrow) MixedStream);
    if (!opened) return false;
    opened->deviceName = name;
    opened->deviceIndex = deviceIndex;
    opened->format = StreamFormatFor(output->format);
    opened->notices.reserve(4 * SoundSlotsMax);
    opened->device = AudioDeviceOpen(false, deviceIndex, opened->format, FillStream, opened.get());
    if (!opened->device) return false;
    stream = opened.release();
    stream->next = streams;
    streams = stream;
    AudioDeviceResume(stream->device.get());
  }
  {
    std::lock_guard guard(stream->lock);
    stream->channels.push_back(output);
    output->stream = stream;
  }
  output->streamFormat = stream->format;
  return true;
}

void MixerDetach(SoundOutput* output) {
  MixedStream* stream = output->stream;
  if (!stream) return;
  {
    std::lock_guard guard(stream->lock);
    std::erase(stream->channels, output);
    output->stream = nullptr;
  }
  if (!stream->channels.empty()) return;
  UnlinkStream(stream);
  // Waits for the audio thread's current buffer at most: the stream's rate keeps that
  // within some 25 ms, whatever rate a channel was opened at.
  stream->device.reset();
  delete stream;
}

uint32_t MixerBufferFrames(const MixedStream* stream) {
  return stream ? AudioDeviceBufferFrames(stream->device.get()) : 0;
}

}  // namespace tandrel
