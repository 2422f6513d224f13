#include "sound/sound_output.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "base/dispatch_guard.h"
#include "base/main_thread_calls.h"
#include "sound/sound_channels.h"
#include "sound/sound_convert.h"
#include "sound/sound_devices.h"
#include "sound/sound_mixer.h"
#include "sound/sound_startup.h"
#include "sound/stream_conversion.h"

namespace tandrel {

namespace {

// The device side of a volume: at most full, 0x1000 becoming 0xffff.
uint16_t DeviceVolume(uint16_t volume) {
  uint32_t limited = std::min<uint32_t>(volume, SoundVolumeUnity);
  return static_cast<uint16_t>((limited * 0xffff) >> 12);
}

// Drops every queued block without callbacks; with the stream's lock held (or the
// channel out of its stream) the audio thread is done with them.
void ClearQueue(SoundOutput* output) {
  for (SoundSlot& slot : output->slots) {
    slot.data.reset();
    slot.length = 0;
  }
  std::fill(std::begin(output->queuedLengths), std::end(output->queuedLengths), 0);
  output->playOrder.Clear();
  output->playedBytes = 0;
  output->queuedCount = 0;
  output->queuedBytes = 0;
  output->carry = StreamCarry{};
}

SoundOutput* CheckedOutput(SoundOutput* output) {
  return &LiveSoundOutputs().Checked(output);
}

ErrorCode QueueBlock(SoundOutput* output, SoundBuffer& buffer) {
  if (!output || !buffer.data || buffer.length == 0) return ErrInvalidValue;
  if (!FindSoundOutput(output)) return ErrInvalidObject;
  if (!output->stream) return ErrSoundOutput;
  // Only the main thread fills or frees slots, so the search needs no lock.
  uint32_t number = 0;
  while (number < output->slotCount && output->slots[number].data) ++number;
  if (number == output->slotCount) return ErrLimitExceeded;

  // The device side never goes above full: gain beyond it is applied to the samples.
  uint32_t volume = (uint32_t{output->leftVolume} + output->rightVolume) / 2;
  if (output->channels == 1 && volume > SoundVolumeUnity) {
    SoundApplyVolume(buffer.data.get(), buffer.data.get(), buffer.length, output->bits,
                     static_cast<uint16_t>(volume));
  }
  // A channel that ran dry starts afresh: no sample from before the gap is carried.
  if (output->queuedCount == 0) output->carry = StreamCarry{};
  const size_t queuedLength = buffer.length;
  if (ErrorCode refused = SoundConvertForStream(buffer, output->format, output->streamFormat, output->carry))
    return refused;
  // Only whole samples are mixed.
  if (output->streamFormat.bits == 16) buffer.length &= ~size_t{1};

  std::lock_guard guard(output->stream->lock);
  SoundSlot& slot = output->slots[number];
  slot.data = std::move(buffer.data);
  slot.length = buffer.length;
  output->queuedLengths[number] = queuedLength;
  output->playOrder.Push(static_cast<uint8_t>(number));
  ++output->queuedCount;
  output->queuedBytes += queuedLength;
  return 0;
}

}  // namespace

// A block has been mixed into the device stream in full.
void SoundOutputBlockPlayed(uint32_t id, uint32_t slot, uint32_t, uint32_t) {
  SoundOutput* output = FindSoundOutputById(id);
  if (!output || !output->stream || slot >= output->slotCount) return;
  MemBlock finished;
  {
    std::lock_guard guard(output->stream->lock);
    finished = std::move(output->slots[slot].data);
    output->slots[slot].length = 0;
  }
  if (!finished) return;
  finished.reset();
  --output->queuedCount;
  output->queuedBytes -= output->queuedLengths[slot];
  output->queuedLengths[slot] = 0;
  // The callback may close the channel: nothing touches it afterwards.
  RunGuarded([output] { output->callback(output->userData, output, EventSoundBlockDone); });
}

// The device has gone away. The channel leaves its stream; it stays open for its
// holder but reports nothing more.
void SoundOutputDeviceLost(SoundOutput* output) {
  MixerDetach(output);  // once this returns, the audio thread is done with the record
  ClearQueue(output);
}

SoundOutput* SoundOpenOutput(SoundOutputCallback callback, void* userData, uint32_t device, uint32_t channels,
                             uint32_t rate, uint32_t bits, uint32_t formatCode, uint32_t flags) {
  SoundStartup();
  if (!callback || rate == 0) RaiseError(ErrInvalidValue);
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || formatCode != 0) RaiseError(ErrDataFormat);
  if (device != SoundDefaultDevice && (device & SoundDeviceKindMask) != SoundOutputDeviceKind)
    RaiseError(ErrInvalidValue);

  std::unique_ptr<SoundOutput> output(new (std::nothrow) SoundOutput);
  if (!output) RaiseError(ErrMemFull);
  output->id = NextSoundChannelId();
  output->callback = callback;
  output->userData = userData;
  output->bits = static_cast<uint16_t>(bits);
  output->channels = static_cast<uint16_t>(channels);
  output->format = SoundFormat{rate, output->channels, output->bits};
  output->slotCount = (flags & SoundOutputManySlots) ? SoundSlotsMax : 2;

  int32_t index = device == SoundDefaultDevice ? -1 : static_cast<int32_t>(device & SoundDeviceNumberMask);
  if (!MixerAttach(output.get(), index)) RaiseError(ErrSoundOutput);

  LinkSoundOutput(output.get());
  return output.release();
}

void SoundCloseOutput(SoundOutput* output) {
  if (!UnlinkSoundOutput(output)) return;
  // Never waits for the device: the stream of a last channel closes in the background.
  MixerDetach(output);
  delete output;  // frees the blocks still queued, without callbacks
}

bool SoundRestartOutput(SoundOutput* output, uint32_t rate) {
  CheckedOutput(output);
  if (rate == 0) RaiseError(ErrInvalidValue);
  MixedStream* stream = output->stream;
  if (!stream || stream->lost) return false;
  std::lock_guard guard(stream->lock);
  ClearQueue(output);
  // Notices of the blocks just dropped carry the old id and find nothing.
  output->id = NextSoundChannelId();
  output->format.rate = rate;
  output->leftVolume = output->rightVolume = SoundVolumeUnity;
  output->deviceLeft = output->deviceRight = 0xffff;
  return true;
}

ErrorCode SoundQueue(SoundOutput* output, SoundBuffer buffer) {
  // The block is freed on every path that does not queue it, as buffer goes out of scope.
  try {
    return QueueBlock(output, buffer);
  } catch (const SError& error) {
    return error.code;
  }
}

bool SoundIsPlaying(SoundOutput* output) { return CheckedOutput(output)->queuedCount != 0; }

size_t SoundQueuedBytes(SoundOutput* output) { return CheckedOutput(output)->queuedBytes; }

void SoundSetVolume(SoundOutput* output, const uint16_t* volumes, uint32_t count) {
  CheckedOutput(output);
  if (!volumes || count == 0) RaiseError(ErrInvalidValue);
  uint16_t left = volumes[0];
  uint16_t right = count >= 2 ? volumes[1] : volumes[0];
  if (left == output->leftVolume && right == output->rightVolume) return;
  output->leftVolume = left;
  output->rightVolume = right;
  std::unique_lock<std::mutex> guard;
  if (output->stream) guard = std::unique_lock(output->stream->lock);
  output->deviceLeft = DeviceVolume(left);
  output->deviceRight = DeviceVolume(right);
}

uint32_t SoundGetVolume(SoundOutput* output, uint16_t* volumes, uint32_t count) {
  CheckedOutput(output);
  if (count == 0) return 0;
  if (!volumes) RaiseError(ErrInvalidValue);
  if (count == 1) {
    volumes[0] = static_cast<uint16_t>((uint32_t{output->leftVolume} + output->rightVolume) / 2);
    return 1;
  }
  volumes[0] = output->leftVolume;
  volumes[1] = output->rightVolume;
  return 2;
}

}  // namespace tandrel
