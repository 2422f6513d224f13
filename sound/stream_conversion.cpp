#include "sound/stream_conversion.h"

#include <cstring>
#include <vector>

#include "base/byte_order.h"
#include "sound/resample.h"
#include "sound/sound_convert.h"

namespace tandrel {

namespace {

int32_t CanonicalSample(const uint8_t* data, size_t index, uint16_t bits) {
  return bits == 8 ? static_cast<int8_t>(data[index]) * 256 : ReadS16BE(data + 2 * index);
}

// One side of canonical sound as 16-bit big-endian bytes, as the resampler takes them.
std::vector<uint8_t> Side(const SoundBuffer& block, const SoundFormat& from, uint32_t side) {
  const size_t frames = block.length / (from.bits / 8 * from.channels);
  std::vector<uint8_t> bytes(frames * 2);
  for (size_t k = 0; k < frames; ++k) {
    int32_t sample = CanonicalSample(block.data.get(), k * from.channels + side, from.bits);
    WriteU16BE(&bytes[2 * k], static_cast<uint16_t>(sample));
  }
  return bytes;
}

// The stream's device form of frame values, one pass.
void WriteFrames(uint8_t* out, size_t frames, const SoundFormat& to, const auto& frameValues) {
  for (size_t k = 0; k < frames; ++k) {
    int32_t values[2];
    frameValues(k, values);
    // Stereo into mono as SoundToMono mixes it: the mean, toward zero.
    if (to.channels == 1) values[0] = (values[0] + values[1]) / 2;
    for (uint32_t c = 0; c < to.channels; ++c) {
      if (to.bits == 8) {
        *out++ = static_cast<uint8_t>((values[c] >> 8) + 0x80);
      } else {
        WriteU16LE(out, static_cast<uint16_t>(values[c]));
        out += 2;
      }
    }
  }
}

}  // namespace

ErrorCode SoundConvertForStream(SoundBuffer& block, const SoundFormat& from, const SoundFormat& to,
                                StreamCarry& carry) {
  if (from.rate == to.rate && from.channels == to.channels && from.bits == to.bits) {
    SoundToDevice(block.data.get(), block.length, to.bits);
    return 0;
  }
  const uint32_t sides = from.channels;
  if (from.rate == to.rate && from.channels == to.channels && from.bits == 8 && to.bits == 16) {
    // The common widening (the built-in sounds, 8-bit files) in one plain pass: a
    // streamed sound queues its next piece while the one before plays.
    SoundBuffer converted = SoundAllocateBlock(2 * block.length);
    uint8_t* out = converted.data.get();
    const uint8_t* data = block.data.get();
    for (size_t i = 0; i < block.length; ++i) {
      out[2 * i] = 0;
      out[2 * i + 1] = data[i];
    }
    block = std::move(converted);
    return 0;
  }
  if (from.rate == to.rate) {
    // Sizes and channels only: straight from the canonical bytes.
    const size_t frames = block.length / (from.bits / 8 * sides);
    const size_t bytes = frames * to.channels * (to.bits / 8);
    if (bytes == 0) {
      block.length = 0;
      return 0;
    }
    SoundBuffer converted = SoundAllocateBlock(bytes);
    const uint8_t* data = block.data.get();
    WriteFrames(converted.data.get(), frames, to, [&](size_t k, int32_t* values) {
      values[0] = CanonicalSample(data, k * sides, from.bits);
      values[1] = sides == 2 ? CanonicalSample(data, k * sides + 1, from.bits) : values[0];
    });
    block = std::move(converted);
    return 0;
  }
  // Each side at 16 bits, behind the frame carried from the block before.
  std::vector<std::vector<uint8_t>> source(sides);
  for (uint32_t side = 0; side < sides; ++side) {
    std::vector<uint8_t> samples = Side(block, from, side);
    if (from.rate != to.rate && carry.held) {
      uint8_t held[2];
      WriteU16BE(held, static_cast<uint16_t>(carry.samples[side]));
      samples.insert(samples.begin(), held, held + 2);
    }
    source[side] = std::move(samples);
  }
  size_t frames = source[0].size() / 2;
  if (from.rate != to.rate) {
    if (!carry.held) carry.position = 0;
    uint64_t count = SoundResampleRunCount(frames, from.rate, to.rate, carry.position);
    if (count > StreamBlockMax / 4) return ErrLimitExceeded;
    uint64_t position = carry.position;
    for (uint32_t side = 0; side < sides && frames > 0; ++side) {
      carry.samples[side] = ReadS16BE(&source[side][2 * (frames - 1)]);
      std::vector<uint8_t> resampled(count * 2);
      // Both sides start from the same place.
      position = carry.position;
      size_t written = SoundResampleRun(resampled.data(), resampled.size(), to.rate, source[side].data(),
                                        source[side].size(), from.rate, position);
      resampled.resize(written);
      source[side] = std::move(resampled);
    }
    carry.position = position;
    carry.held = frames > 0;
    frames = source[0].size() / 2;
  }

  const size_t bytes = frames * to.channels * (to.bits / 8);
  if (bytes == 0) {
    block.length = 0;
    return 0;
  }
  SoundBuffer converted = SoundAllocateBlock(bytes);
  WriteFrames(converted.data.get(), frames, to, [&](size_t k, int32_t* values) {
    values[0] = ReadS16BE(&source[0][2 * k]);
    values[1] = sides == 2 ? ReadS16BE(&source[1][2 * k]) : values[0];
  });
  block = std::move(converted);
  return 0;
}

}  // namespace tandrel
