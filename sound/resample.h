// Sample-rate conversion of 16-bit mono big-endian sound by linear interpolation, in
// 32.32 fixed point with 15-bit weights, and the size rule that callers use to make
// room for the result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

// a x b / c computed in 64 bits, or 0xffffffff when the quotient does not fit in 32
// bits (c = 0 included). SoundScaledSize(destination rate, source length, source
// rate) sizes a resampling destination.
uint32_t SoundScaledSize(uint32_t a, uint32_t b, uint32_t c);

// Converts source (sourceLength / 2 samples at sourceRate) into at most capacity / 2
// samples at destinationRate and returns the bytes written. Equal rates copy. A
// source or room of less than one sample, or a rate of 0, gives 0 bytes. The last
// source sample is blended with silence; positions past it give 0.
size_t SoundResample(uint8_t* destination, size_t capacity, uint32_t destinationRate, const uint8_t* source,
                     size_t sourceLength, uint32_t sourceRate);

// The same interpolation for a stream cut into blocks. position is where the next
// output sample lies, in 32.32 fixed point from the source's first sample; samples
// are made while it lies before the last source sample, so each blends two real
// ones. Afterwards position counts from that last sample, which the next block is
// to begin with. SoundResampleRunCount tells how many samples a call makes (at most
// capacity / 2 are written; the rest are not made and position stops there).
uint64_t SoundResampleRunCount(size_t sourceSamples, uint32_t sourceRate, uint32_t destinationRate,
                               uint64_t position);
size_t SoundResampleRun(uint8_t* destination, size_t capacity, uint32_t destinationRate, const uint8_t* source,
                        size_t sourceLength, uint32_t sourceRate, uint64_t& position);

}  // namespace tandrel
