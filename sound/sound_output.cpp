#include "sound/sound_output.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/dispatch_guard.h"
#include "base/main_thread_calls.h"
#include "sound/sound_channels.h"
#include "sound/sound_convert.h"
#include "sound/sound_devices.h"
#include "sound/sound_startup.h"

namespace tandrel {

namespace {

// The device side of a volume: at most full, 0x1000 becoming 0xffff.
uint16_t DeviceVolume(uint16_t volume) {
  uint32_t limited = std::min<uint32_t>(volume, SoundVolumeUnity);
  return static_cast<uint16_t>((limited * 0xffff) >> 12);
}

int32_t ScaleByDeviceVolume(int32_t sample, uint16_t volume) {
  return static_cast<int32_t>(int64_t{sample} * volume / 0xffff);
}

// The device volume as the hardware would apply it, on a whole device buffer (whole
// frames, unsigned 8-bit or little-endian 16-bit). A mono stream takes the mean of
// the two sides.
void ApplyDeviceVolume(uint8_t* stream, size_t length, uint16_t bits, uint16_t channels, uint16_t left,
                       uint16_t right) {
  if (left == 0xffff && right == 0xffff) return;
  if (channels == 1) left = right = static_cast<uint16_t>((uint32_t{left} + right) / 2);
  if (bits == 8) {
    for (size_t i = 0; i < length; ++i) {
      uint16_t volume = (i % 2 == 0 || channels == 1) ? left : right;
      stream[i] = static_cast<uint8_t>(ScaleByDeviceVolume(int32_t{stream[i]} - 0x80, volume) + 0x80);
    }
    return;
  }
  for (size_t i = 0; i + 1 < length; i += 2) {
    uint16_t volume = ((i / 2) % 2 == 0 || channels == 1) ? left : right;
    int32_t sample = static_cast<int16_t>(stream[i] | (stream[i + 1] << 8));
    int32_t scaled = ScaleByDeviceVolume(sample, volume);
    stream[i] = static_cast<uint8_t>(scaled);
    stream[i + 1] = static_cast<uint8_t>(scaled >> 8);
  }
}

// Main thread: a block has been copied to the device in full.
void OutputBlockDone(uint32_t id, uint32_t slot, uint32_t, uint32_t) {
  SoundOutput* output = FindSoundOutputById(id);
  if (!output || !output->device || slot >= output->slotCount) return;
  MemBlock finished;
  size_t length = 0;
  {
    std::lock_guard guard(output->lock);
    finished = std::move(output->slots[slot].data);
    length = output->slots[slot].length;
    output->slots[slot].length = 0;
  }
  if (!finished) return;
  finished.reset();
  --output->queuedCount;
  output->queuedBytes -= length;
  // The callback may close the channel: nothing touches it afterwards.
  RunGuarded([output] { output->callback(output->userData, output, EventSoundBlockDone); });
}

void ReleaseOutputDevice(SoundOutput* output) {
  output->device.reset();  // once this returns, the audio thread is done with the record
  std::lock_guard guard(output->lock);
  for (SoundSlot& slot : output->slots) {
    slot.data.reset();
    slot.length = 0;
  }
  output->playOrder.Clear();
  output->playedBytes = 0;
  output->queuedCount = 0;
  output->queuedBytes = 0;
}

// Main thread: the device has gone away. Its side of the channel closes; the
// channel stays open for its holder but reports nothing more.
void OutputDeviceLost(uint32_t id, uint32_t, uint32_t, uint32_t) {
  SoundOutput* output = FindSoundOutputById(id);
  if (!output || !output->device) return;
  ReleaseOutputDevice(output);
}

// Audio thread: copies the queued blocks, oldest first, into the device buffer and
// plays silence where they run out.
void FillOutput(void* context, uint8_t* stream, size_t length, bool deviceLost) {
  SoundOutput* output = static_cast<SoundOutput*>(context);
  const uint8_t silence = output->bits == 8 ? 0x80 : 0x00;
  uint8_t finished[SoundSlotsMax];
  uint32_t finishedCount = 0;
  bool reportLoss = false;
  {
    std::lock_guard guard(output->lock);
    size_t at = 0;
    if (deviceLost) {
      reportLoss = !output->lossPosted;
      output->lossPosted = true;
    } else {
      while (at < length && !output->playOrder.Empty()) {
        uint8_t number = output->playOrder.Front();
        SoundSlot& slot = output->slots[number];
        size_t count = std::min(length - at, slot.length - output->playedBytes);
        std::memcpy(stream + at, slot.data.get() + output->playedBytes, count);
        at += count;
        output->playedBytes += count;
        if (output->playedBytes == slot.length) {
          output->playOrder.Pop();
          output->playedBytes = 0;
          finished[finishedCount++] = number;
        }
      }
    }
    std::memset(stream + at, silence, length - at);
    ApplyDeviceVolume(stream, length, output->bits, output->channels, output->deviceLeft, output->deviceRight);
  }
  // Posted outside the lock, so the channel lock is never held while the queue's is taken.
  for (uint32_t i = 0; i < finishedCount; ++i) PostMainThreadCall(OutputBlockDone, output->id, finished[i], 0, 0);
  if (reportLoss) PostMainThreadCall(OutputDeviceLost, output->id, 0, 0, 0);
}

SoundOutput* CheckedOutput(SoundOutput* output) {
  return &LiveSoundOutputs().Checked(output);
}

ErrorCode QueueBlock(SoundOutput* output, SoundBuffer& buffer) {
  if (!output || !buffer.data || buffer.length == 0) return ErrInvalidValue;
  if (!FindSoundOutput(output)) return ErrInvalidObject;
  if (!output->device) return ErrSoundOutput;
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
  SoundToDevice(buffer.data.get(), buffer.length, output->bits);

  std::lock_guard guard(output->lock);
  SoundSlot& slot = output->slots[number];
  slot.data = std::move(buffer.data);
  slot.length = buffer.length;
  output->playOrder.Push(static_cast<uint8_t>(number));
  ++output->queuedCount;
  output->queuedBytes += slot.length;
  return 0;
}

}  // namespace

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
  output->slotCount = (flags & SoundOutputManySlots) ? SoundSlotsMax : 2;

  SoundFormat request{rate, static_cast<uint16_t>(channels), static_cast<uint16_t>(bits)};
  int32_t index = device == SoundDefaultDevice ? -1 : static_cast<int32_t>(device & SoundDeviceNumberMask);
  output->device = AudioDeviceOpen(false, index, request, FillOutput, output.get());
  if (!output->device) RaiseError(ErrSoundOutput);

  LinkSoundOutput(output.get());
  AudioDeviceResume(output->device.get());
  return output.release();
}

void SoundCloseOutput(SoundOutput* output) {
  if (!UnlinkSoundOutput(output)) return;
  output->device.reset();
  delete output;  // frees the blocks still queued, without callbacks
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
  std::lock_guard guard(output->lock);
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
