/*
 * Checks the image's big-endian header, then queues a copy of its samples on a new channel, which
 * is closed here on failure and left to the callback once the block is queued.
 */
#include "sound/sound_play_image.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/error.h"
#include "sound/sound_devices.h"
#include "sound/sound_file.h"
#include "sound/sound_format.h"
#include "sound/sound_output.h"

namespace tandrel {

namespace {

void CloseWhenPlayed(void*, SoundOutput* output, uint32_t event) {
  if (event == EventSoundBlockDone) SoundCloseOutput(output);
}

}  // namespace

void SoundPlayImage(const uint8_t* image, size_t length, uint16_t volume) {
  if (!image) RaiseError(ErrInvalidValue);
  if (length < SoundHeaderFixedLength) RaiseError(ErrDataCorrupt);
  if (ReadU32BE(image + SoundHeaderMagicAt) != SoundHeaderMagic) RaiseError(ErrDataFormat);
  if (ReadU16BE(image + SoundHeaderVersionAt) != 1) RaiseError(ErrDataVersion);
  if (ReadU32BE(image + SoundHeaderCompressionAt) != 0) RaiseError(ErrDataFormat);

  // An image cut short plays what it holds.
  size_t dataOffset = std::min<size_t>(ReadU16BE(image + SoundHeaderLengthAt), length);
  // The offset is already held to length, so the subtraction cannot wrap: 100 bytes with offset 60
  // and a stated 500 play 40.
  size_t dataLength = std::min<size_t>(ReadU32BE(image + SoundHeaderDataLengthAt), length - dataOffset);
  if (dataLength == 0) return;

  SoundOutput* output = SoundOpenOutput(CloseWhenPlayed, nullptr, SoundDefaultDevice,
                                        image[SoundHeaderChannelsAt], ReadU32BE(image + SoundHeaderRateAt),
                                        image[SoundHeaderBitsAt], 0, 0);
  try {
    // Must come before SoundQueue, which applies a mono volume above 0x1000 to the samples as it
    // queues them.
    if (volume != 0) SoundSetVolume(output, &volume, 1);
    SoundBuffer block = SoundAllocateBlock(dataLength);
    std::memcpy(block.data.get(), image + dataOffset, dataLength);
    if (ErrorCode result = SoundQueue(output, std::move(block))) RaiseError(result);
  } catch (...) {
    SoundCloseOutput(output);
    throw;
  }
}

}  // namespace tandrel
