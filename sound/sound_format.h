// How sound is held inside the program: blocks of samples from the framework
// allocator with their format beside them, always in the canonical encodings
// (8-bit signed, 16-bit signed big-endian, channels interleaved left first).
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/memory.h"

namespace tandrel {

struct SoundFormat {
  uint32_t rate = 0;      // samples per second per channel
  uint16_t channels = 0;  // 1 or 2 wherever sound is played or sent
  uint16_t bits = 0;      // 8 or 16 wherever sound is played or sent
};

// A flag word telling how a source's samples are stored; the file loaders return it
// and the sound sending path keeps it per sound.
using SoundEncoding = uint32_t;

constexpr SoundEncoding SoundEncodingUnsigned = 0x01;      // 8-bit samples are unsigned
constexpr SoundEncoding SoundEncodingLittleEndian = 0x02;  // 16-bit samples are little-endian
constexpr SoundEncoding SoundEncoding8Bit = 0x04;
constexpr SoundEncoding SoundEncoding16Bit = 0x08;
constexpr SoundEncoding SoundEncodingMono = 0x10;
constexpr SoundEncoding SoundEncodingStereo = 0x20;

// Gains are in units of 1/4096; software gain stops at ten times.
constexpr uint16_t SoundVolumeUnity = 0x1000;
constexpr uint16_t SoundVolumeMax = 0xa000;

// A block of samples and its exact length in bytes. The holder frees it; handing it
// to the sound output hands over that duty.
using SoundBuffer = SizedBlock;

// A block for the sound output: the allocation is rounded up to a multiple of 4096
// bytes, the length stays exact. A length of 0 raises ErrInvalidValue.
SoundBuffer SoundAllocateBlock(size_t length);

}  // namespace tandrel
