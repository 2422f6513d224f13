/*
 * Converts blocks of samples between encodings, widths, channel counts, volumes and rates, and
 * measures their level. The small helpers do the arithmetic on raw bytes, and the public functions
 * check the buffer, then work in place or allocate a block. SoundConvertForCall chains them in a
 * fixed order, widening first, then mixing to mono, then resampling, because the last two steps
 * read 16-bit samples only.
 */
#include "sound/sound_convert.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/error.h"
#include "sound/resample.h"

namespace tandrel {
namespace {

// A null buffer is accepted as long as the length is 0, so empty blocks pass through every
// conversion.
void CheckBuffer(const void* buffer, size_t length) {
  if (!buffer && length) RaiseError(ErrInvalidValue);
}

// Moves the midpoint between the two 8-bit forms: unsigned silence 0x80 becomes signed 0, and 0x00
// becomes -128.
void FlipSignBits(uint8_t* buffer, size_t length) {
  for (size_t i = 0; i < length; ++i) buffer[i] ^= 0x80;
}

// An odd last byte has no partner and stays as it is.
void SwapSampleBytes(uint8_t* buffer, size_t length) {
  for (size_t i = 0; i + 1 < length; i += 2) std::swap(buffer[i], buffer[i + 1]);
}

void MixToMono(uint8_t* destination, const uint8_t* source, size_t frames) {
  // destination may be source: frame k is read from 4k before sample k is written at 2k.
  for (size_t k = 0; k < frames; ++k) {
    int32_t sum = ReadS16BE(source + 4 * k) + ReadS16BE(source + 4 * k + 2);
    // The mean of two 16-bit samples fits in 16 bits, so no clipping is needed: 32767 + 32767
    // gives 65534, halved 32767. Division rounds toward zero, so -3 becomes -1, where a shift
    // would give -2.
    WriteU16BE(destination + 2 * k, static_cast<uint16_t>(sum / 2));
  }
}

// Samples summed per pass of the lane accumulators: 16 lanes of at most 32768 each
// per step, so 65536 steps stay far below 2^32 in every lane.
constexpr size_t LevelLanes = 16;
// At full scale a lane reaches 65536 x 32768 = 2^31 in one pass, and is then emptied into the
// 64-bit total.
constexpr size_t LevelStepsPerPass = 65536;

uint64_t SumMagnitudes(const uint8_t* buffer, size_t samples) {
  uint64_t total = 0;
  size_t i = 0;
  // Fixed-width inner steps over independent lanes, so the compiler can keep the
  // whole loop in vector registers.
  while (samples - i >= LevelLanes) {
    // With 20 samples this is one step of 16, and the loop after the passes adds the remaining 4.
    size_t steps = std::min((samples - i) / LevelLanes, LevelStepsPerPass);
    uint32_t lanes[LevelLanes] = {};
    const uint8_t* p = buffer + 2 * i;
    for (size_t s = 0; s < steps; ++s, p += 2 * LevelLanes) {
      for (size_t lane = 0; lane < LevelLanes; ++lane) {
        int32_t sample = ReadS16BE(p + 2 * lane);
        // Negating in 32 bits keeps -32768 correct; its magnitude 32768 does not fit in a signed
        // 16-bit value.
        lanes[lane] += static_cast<uint32_t>(sample < 0 ? -sample : sample);
      }
    }
    for (uint32_t lane : lanes) total += lane;
    i += steps * LevelLanes;
  }
  for (; i < samples; ++i) {
    int32_t sample = ReadS16BE(buffer + 2 * i);
    total += static_cast<uint32_t>(sample < 0 ? -sample : sample);
  }
  return total;
}

}  // namespace

void SoundToCanonical(uint8_t* buffer, size_t length, SoundEncoding encoding) {
  CheckBuffer(buffer, length);
  constexpr SoundEncoding unsigned8 = SoundEncoding8Bit | SoundEncodingUnsigned;
  constexpr SoundEncoding little16 = SoundEncoding16Bit | SoundEncodingLittleEndian;
  // Both bits of a mask must be set: the size bit alone means the samples are canonical already.
  if ((encoding & unsigned8) == unsigned8) {
    FlipSignBits(buffer, length);
  } else if ((encoding & little16) == little16) {
    SwapSampleBytes(buffer, length);
  }
}

void SoundToDevice(uint8_t* buffer, size_t length, uint32_t bits) {
  CheckBuffer(buffer, length);
  if (bits == 8) {
    FlipSignBits(buffer, length);
  } else if (bits == 16) {
    SwapSampleBytes(buffer, length);
  }
}

// Flipping the sign bit and swapping the bytes each undo themselves.
void SoundFromDevice(uint8_t* buffer, size_t length, uint32_t bits) { SoundToDevice(buffer, length, bits); }

SoundBuffer SoundWiden(const uint8_t* buffer, size_t length) {
  CheckBuffer(buffer, length);
  // Checked before doubling, since a wrapped product would allocate too small a block for the
  // loop.
  if (length > SIZE_MAX / 2) RaiseError(ErrMemFull);
  SoundBuffer wide{MemBlockAllocate(length * 2), length * 2};
  uint8_t* out = wide.data.get();
  for (size_t i = 0; i < length; ++i) {
    // Big-endian order puts the 8-bit sample in the high byte, so 0x40 becomes 0x4000 and the sign
    // is kept.
    out[2 * i] = buffer[i];
    out[2 * i + 1] = 0;
  }
  return wide;
}

SoundBuffer SoundToMono(SoundBuffer buffer) {
  CheckBuffer(buffer.data.get(), buffer.length);
  size_t frames = buffer.length / 4;
  MixToMono(buffer.data.get(), buffer.data.get(), frames);
  // Only the length shrinks; the block keeps its allocation. Up to 3 bytes of an incomplete last
  // frame are dropped.
  buffer.length = frames * 2;
  return buffer;
}

SoundBuffer SoundToMono(const uint8_t* buffer, size_t length) {
  CheckBuffer(buffer, length);
  size_t frames = length / 4;
  SoundBuffer mono{MemBlockAllocate(frames * 2), frames * 2};
  MixToMono(mono.data.get(), buffer, frames);
  return mono;
}

void SoundApplyVolume(uint8_t* destination, const uint8_t* source, size_t length, uint32_t bits,
                      uint16_t volume) {
  CheckBuffer(destination, length);
  CheckBuffer(source, length);
  if (volume == SoundVolumeUnity) {
    // The two ranges may overlap, hence memmove.
    if (destination != source && length) std::memmove(destination, source, length);
    return;
  }
  int32_t gain = std::min(volume, SoundVolumeMax);
  bool clip = gain > SoundVolumeUnity;
  if (bits == 16) {
    size_t samples = length / 2;
    for (size_t i = 0; i < samples; ++i) {
      // At the largest gain, 40960, the product is at most 32768 x 40960 in magnitude, about 1.34
      // billion, which fits in 32 bits. At gain 2048 a sample of -3 gives -6144 / 4096 = -1.
      int32_t scaled = ReadS16BE(source + 2 * i) * gain / 4096;
      if (clip) scaled = std::clamp(scaled, -32768, 32767);
      WriteU16BE(destination + 2 * i, static_cast<uint16_t>(scaled));
    }
    // A trailing odd byte is no sample; it is carried over as it is.
    if (length & 1) destination[length - 1] = source[length - 1];
  } else if (bits == 8) {
    for (size_t i = 0; i < length; ++i) {
      int32_t scaled = static_cast<int8_t>(source[i]) * gain / 4096;
      if (clip) scaled = std::clamp(scaled, -128, 127);
      destination[i] = static_cast<uint8_t>(scaled);
    }
  } else {
    RaiseError(ErrInvalidValue);
  }
}

uint32_t SoundLevel(const uint8_t* buffer, size_t length) {
  CheckBuffer(buffer, length);
  size_t samples = length / 2;
  if (samples == 0) return 0;
  uint64_t sum = SumMagnitudes(buffer, samples);
  // Tests the sum, not the mean: 131072 samples of magnitude 32768 add up to 2^32 and give
  // 0xffffffff, one sample fewer gives 32768.
  if (sum > 0xffffffff) return 0xffffffff;
  return static_cast<uint32_t>(sum / samples);
}

SoundConverted SoundConvertForCall(const uint8_t* buffer, size_t length, uint32_t channels, uint32_t rate,
                                   uint32_t bits, uint32_t callRate) {
  CheckBuffer(buffer, length);
  if ((bits != 8 && bits != 16) || (channels != 1 && channels != 2)) RaiseError(ErrDataFormat);
  SoundConverted result;
  result.data = buffer;
  result.length = length;
  // As an example, 800 bytes of 8-bit stereo widen to 1600 bytes and mix down to 800 bytes, or 400
  // mono samples.
  if (bits == 8) {
    SoundBuffer wide = SoundWiden(buffer, length);
    result.length = wide.length;
    result.owned = std::move(wide.data);
    result.data = result.owned.get();
  }
  if (channels == 2) {
    // A block made by the widening is handed over and mixed in place; the caller's bytes are only
    // read and the mix gets a new block.
    SoundBuffer mono = result.owned ? SoundToMono(SoundBuffer{std::move(result.owned), result.length})
                                    : SoundToMono(result.data, result.length);
    result.length = mono.length;
    result.owned = std::move(mono.data);
    result.data = result.owned.get();
  }
  if (rate != callRate) {
    // SoundScaledSize takes 32-bit lengths, so a longer block is refused before the cast could cut
    // it.
    if (result.length > 0xffffffff) RaiseError(ErrMemFull);
    uint32_t capacity = SoundScaledSize(callRate, static_cast<uint32_t>(result.length), rate);
    MemBlock resampled = MemBlockAllocate(capacity);
    size_t written = SoundResample(resampled.get(), capacity, callRate, result.data, result.length, rate);
    // The old block is released only now, because result.data may point into it while the
    // resampler reads. The length becomes what was written, which may be less than the capacity.
    result.owned = std::move(resampled);
    result.data = result.owned.get();
    result.length = written;
  }
  return result;
}

}  // namespace tandrel
