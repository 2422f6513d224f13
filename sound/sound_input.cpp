#include "sound/sound_input.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "base/dispatch_guard.h"
#include "base/error.h"
#include "base/main_thread_calls.h"
#include "sound/sound_channels.h"
#include "sound/sound_convert.h"
#include "sound/sound_devices.h"
#include "sound/sound_startup.h"

namespace tandrel {

namespace {

// Capture keeps about this many bytes with the device.
constexpr uint32_t CaptureBytes = 524288;

// Releases the device and every buffer; the channel is stopped afterwards.
void ReleaseInputDevice(SoundInput* input) {
  input->running = false;
  input->device.reset();  // once this returns, the audio thread is done with the record
  std::lock_guard guard(input->lock);
  for (SoundSlot& slot : input->slots) {
    slot.data.reset();
    slot.length = 0;
  }
  input->fillOrder.Clear();
  input->filledBytes = 0;
  input->ready.Clear();
  input->bufferCount = 0;
}

// Main thread: a buffer holds a whole block.
void InputBlockFilled(uint32_t id, uint32_t slot, uint32_t run, uint32_t) {
  SoundInput* input = FindSoundInputById(id);
  if (!input || !input->running || input->run != run || slot >= input->bufferCount) return;
  input->ready.Push(static_cast<uint8_t>(slot));
  RunGuarded([input] { input->callback(input->userData, input, EventSoundBlockFilled); });
}

// Main thread: the device has gone away; the channel stops and reports nothing more.
void InputDeviceLost(uint32_t id, uint32_t run, uint32_t, uint32_t) {
  SoundInput* input = FindSoundInputById(id);
  if (!input || !input->running || input->run != run) return;
  ReleaseInputDevice(input);
}

// Audio thread: copies the captured bytes into the buffers given to the device, in
// order. With every buffer waiting to be taken, the rest of the capture is lost.
void FillInput(void* context, uint8_t* stream, size_t length, bool deviceLost) {
  SoundInput* input = static_cast<SoundInput*>(context);
  uint8_t filled[SoundSlotsMax];
  uint32_t filledCount = 0;
  bool reportLoss = false;
  {
    std::lock_guard guard(input->lock);
    if (deviceLost) {
      reportLoss = !input->lossPosted;
      input->lossPosted = true;
    } else {
      size_t at = 0;
      while (at < length && !input->fillOrder.Empty()) {
        uint8_t number = input->fillOrder.Front();
        SoundSlot& slot = input->slots[number];
        size_t count = std::min(length - at, slot.length - input->filledBytes);
        std::memcpy(slot.data.get() + input->filledBytes, stream + at, count);
        at += count;
        input->filledBytes += count;
        if (input->filledBytes == slot.length) {
          input->fillOrder.Pop();
          input->filledBytes = 0;
          filled[filledCount++] = number;
        }
      }
    }
  }
  // The run number does not change while the device exists.
  for (uint32_t i = 0; i < filledCount; ++i) PostMainThreadCall(InputBlockFilled, input->id, filled[i], input->run, 0);
  if (reportLoss) PostMainThreadCall(InputDeviceLost, input->id, input->run, 0, 0);
}

SoundInput* CheckedInput(SoundInput* input) {
  return &LiveSoundInputs().Checked(input);
}

}  // namespace

uint32_t SoundCaptureBlockSize(uint32_t requested, uint32_t bits, uint32_t channels) {
  uint32_t frame = (bits / 8) * channels;
  if (frame == 0) return 0;
  return (requested / frame * frame) & ~uint32_t{1};
}

uint32_t SoundCaptureBufferCount(uint32_t blockSize) {
  if (blockSize == 0) return SoundSlotsMax;
  return std::clamp<uint32_t>(CaptureBytes / blockSize, 2, SoundSlotsMax);
}

SoundInput* SoundOpenInput(SoundInputCallback callback, void* userData, uint32_t device, uint32_t blockSize,
                           uint32_t channels, uint32_t rate, uint32_t bits, uint32_t formatCode) {
  SoundStartup();
  if (!callback || rate == 0) RaiseError(ErrInvalidValue);
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16) || formatCode != 0) RaiseError(ErrDataFormat);
  uint32_t size = SoundCaptureBlockSize(blockSize, bits, channels);
  if (size == 0) RaiseError(ErrInvalidValue);
  int32_t index = -1;
  if (device != SoundDefaultDevice) {
    if ((device & SoundDeviceKindMask) != SoundInputDeviceKind) RaiseError(ErrInvalidValue);
    index = static_cast<int32_t>(device & SoundDeviceNumberMask);
  }

  SoundInput* input = new (std::nothrow) SoundInput;
  if (!input) RaiseError(ErrMemFull);
  input->id = NextSoundChannelId();
  input->callback = callback;
  input->userData = userData;
  input->deviceIndex = index;
  input->rate = rate;
  input->blockSize = size;
  input->bits = static_cast<uint16_t>(bits);
  input->channels = static_cast<uint16_t>(channels);
  LinkSoundInput(input);
  return input;
}

void SoundStartInput(SoundInput* input) {
  CheckedInput(input);
  if (input->running) RaiseError(ErrProtocolBreach);
  uint32_t count = SoundCaptureBufferCount(input->blockSize);
  // The buffers come first, so that a failure leaves nothing behind.
  MemBlock buffers[SoundSlotsMax];
  for (uint32_t i = 0; i < count; ++i) buffers[i] = MemBlockAllocate(input->blockSize);

  SoundFormat request{input->rate, input->channels, input->bits};
  AudioDevicePtr device = AudioDeviceOpen(true, input->deviceIndex, request, FillInput, input);
  if (!device) RaiseError(ErrSoundInput);
  {
    std::lock_guard guard(input->lock);
    for (uint32_t i = 0; i < count; ++i) {
      input->slots[i].data = std::move(buffers[i]);
      input->slots[i].length = input->blockSize;
      input->fillOrder.Push(static_cast<uint8_t>(i));
    }
    input->filledBytes = 0;
    input->lossPosted = false;
  }
  input->ready.Clear();
  input->bufferCount = count;
  ++input->run;
  input->running = true;
  input->device = std::move(device);
  AudioDeviceResume(input->device.get());
}

void SoundStopInput(SoundInput* input) {
  CheckedInput(input);
  if (input->running) ReleaseInputDevice(input);
}

void SoundCloseInput(SoundInput* input) {
  if (!UnlinkSoundInput(input)) return;
  ReleaseInputDevice(input);
  delete input;
}

SoundBuffer SoundNextBlock(SoundInput* input, bool* more) {
  if (more) *more = false;
  CheckedInput(input);
  if (input->ready.Empty()) return {};
  uint8_t number = input->ready.Front();
  // Allocated before anything moves: on failure the block stays first in the queue.
  MemBlock fresh = MemBlockAllocate(input->blockSize);
  SoundBuffer block;
  {
    std::lock_guard guard(input->lock);
    SoundSlot& slot = input->slots[number];
    block.data = std::move(slot.data);
    block.length = slot.length;
    slot.data = std::move(fresh);
    input->fillOrder.Push(number);
  }
  input->ready.Pop();
  SoundFromDevice(block.data.get(), block.length, input->bits);
  if (more) *more = !input->ready.Empty();
  return block;
}

}  // namespace tandrel
