/*
 * Changes the rate of 16-bit big-endian samples by linear interpolation, walking the source with a
 * 32.32 fixed-point position: the upper half is the sample index, the lower half the weight of the
 * next sample. SoundResample treats its source as a complete sound and fades out its last sample.
 * SoundResampleRun treats it as one piece of a stream and carries position from call to call, with
 * SoundResampleRunCount giving the output a piece can yield.
 */
#include "sound/resample.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/error.h"

namespace tandrel {

uint32_t SoundScaledSize(uint32_t a, uint32_t b, uint32_t c) {
  if (c == 0) return 0xffffffff;
  uint64_t quotient = uint64_t{a} * b / c;
  return quotient > 0xffffffff ? 0xffffffff : static_cast<uint32_t>(quotient);
}

size_t SoundResample(uint8_t* destination, size_t capacity, uint32_t destinationRate, const uint8_t* source,
                     size_t sourceLength, uint32_t sourceRate) {
  if ((!destination && capacity) || (!source && sourceLength)) RaiseError(ErrInvalidValue);
  // Equal rates need no arithmetic, and memmove lets the two buffers overlap.
  if (destinationRate == sourceRate) {
    size_t count = std::min(capacity, sourceLength);
    if (count) std::memmove(destination, source, count);
    return count;
  }
  uint64_t n = sourceLength / 2;
  uint64_t m = capacity / 2;
  if (n == 0 || m == 0 || destinationRate == 0 || sourceRate == 0) return 0;

  // The advance through the source per output sample, 32.32 fixed point.
  uint64_t step = (uint64_t{sourceRate} << 32) / destinationRate;
  // The shift needs 128 bits, since n may exceed 32 bits. Going from 8000 to 16000, step is one
  // half, so 4 samples give 8: six interpolated and two from the fade.
  unsigned __int128 whole = (static_cast<unsigned __int128>(n) << 32) / step;
  uint64_t count = whole > 0xffffffff ? 0xffffffff : static_cast<uint64_t>(whole);
  count = std::min(count, m);

  // Output positions whose source index is below n - 1 interpolate between two
  // samples; the loop stops at the first that does not, so the body needs no checks.
  uint64_t position = 0;
  uint64_t k = 0;
  uint64_t lastPair = n - 1;
  for (; k < count && (position >> 32) < lastPair; ++k) {
    uint64_t i = position >> 32;
    // The top 15 bits of the fraction make w 0..32767. Both weights add up to 32768, so mixed
    // stays within int32_t.
    int32_t w = static_cast<int32_t>(static_cast<uint32_t>(position) >> 17);
    int32_t w0 = 0x8000 - w;
    int32_t mixed = ReadS16BE(source + 2 * i + 2) * w + ReadS16BE(source + 2 * i) * w0;
    WriteU16BE(destination + 2 * k, static_cast<uint16_t>(mixed >> 15));
    position += step;
  }
  // The last source sample fades into the silence that follows it.
  for (; k < count && (position >> 32) == lastPair; ++k) {
    int32_t w = static_cast<int32_t>(static_cast<uint32_t>(position) >> 17);
    int32_t mixed = ReadS16BE(source + 2 * lastPair) * (0x8000 - w);
    WriteU16BE(destination + 2 * k, static_cast<uint16_t>(mixed >> 15));
    position += step;
  }
  if (k < count) std::memset(destination + 2 * k, 0, 2 * (count - k));
  return count * 2;
}

namespace {

uint64_t Step(uint32_t sourceRate, uint32_t destinationRate) {
  return (uint64_t{sourceRate} << 32) / destinationRate;
}

}  // namespace

uint64_t SoundResampleRunCount(size_t sourceSamples, uint32_t sourceRate, uint32_t destinationRate,
                               uint64_t position) {
  if (sourceSamples < 2 || sourceRate == 0 || destinationRate == 0) return 0;
  uint64_t step = Step(sourceRate, destinationRate);
  if (step == 0) return UINT64_MAX;
  unsigned __int128 span = static_cast<unsigned __int128>(sourceSamples - 1) << 32;
  if (position >= span) return 0;
  // Rounds up, because an output at any position before the last sample counts: a span of 3 with
  // step one half gives 6 from position 0, and still 6 from 0.25.
  unsigned __int128 count = (span - position + step - 1) / step;
  return count > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(count);
}

size_t SoundResampleRun(uint8_t* destination, size_t capacity, uint32_t destinationRate, const uint8_t* source,
                        size_t sourceLength, uint32_t sourceRate, uint64_t& position) {
  if ((!destination && capacity) || (!source && sourceLength)) RaiseError(ErrInvalidValue);
  uint64_t n = sourceLength / 2;
  uint64_t count = std::min<uint64_t>(SoundResampleRunCount(n, sourceRate, destinationRate, position), capacity / 2);
  if (count == 0) {
    // A large step can land beyond this whole piece; the position is still moved back by its
    // length, so the skip carries on into the next.
    if (n >= 1 && position >= ((n - 1) << 32)) position -= (n - 1) << 32;
    return 0;
  }
  uint64_t step = Step(sourceRate, destinationRate);
  for (uint64_t k = 0; k < count; ++k) {
    uint64_t i = position >> 32;
    int32_t w = static_cast<int32_t>(static_cast<uint32_t>(position) >> 17);
    int32_t mixed = ReadS16BE(source + 2 * i + 2) * w + ReadS16BE(source + 2 * i) * (0x8000 - w);
    WriteU16BE(destination + 2 * k, static_cast<uint16_t>(mixed >> 15));
    position += step;
  }
  // The last sample becomes index 0 of the next piece, which must therefore begin with it. With 3
  // samples and a step of 1.5, outputs fall at 0 and 1.5, and position 3 becomes 1.
  position -= (n - 1) << 32;
  return count * 2;
}

}  // namespace tandrel
