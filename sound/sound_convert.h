// Conversions between the canonical sample encodings and the foreign ones met at the
// devices and in files, and the whole-block operations the voice path and sound
// sending apply: widening 8-bit sound, stereo to mono, volume with clipping, and the
// level that is compared with the silence threshold. Plain functions on memory, one
// pass each, integer arithmetic only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sound/sound_format.h"

namespace tandrel {

// In place: unsigned 8-bit samples become signed (encoding & 0x05 == 0x05), else
// little-endian 16-bit samples become big-endian (encoding & 0x0a == 0x0a); any other
// encoding is left alone.
void SoundToCanonical(uint8_t* buffer, size_t length, SoundEncoding encoding);

// In place, for the output device: 8-bit signed to unsigned, 16-bit big-endian to
// little-endian. Other sizes are left alone.
void SoundToDevice(uint8_t* buffer, size_t length, uint32_t bits);

// In place, after the input device: 16-bit little-endian to big-endian. The program
// captures 16-bit sound only; 8-bit captures (unsigned) are made signed all the same
// so that nothing leaves here in a foreign encoding.
void SoundFromDevice(uint8_t* buffer, size_t length, uint32_t bits);

// A new block of twice the length in which every 8-bit sample b is b x 256.
SoundBuffer SoundWiden(const uint8_t* buffer, size_t length);

// Mixes the length / 4 frames of 16-bit stereo into mono, (left + right) / 2 rounded
// toward zero. Handing the block over lets it be written in place; a borrowed source
// is never changed and gets a new block.
SoundBuffer SoundToMono(SoundBuffer buffer);
SoundBuffer SoundToMono(const uint8_t* buffer, size_t length);

// Scales length bytes of 8- or 16-bit samples by volume / 4096, truncating toward
// zero and clipping above unity; volumes above 0xa000 count as 0xa000. destination may
// equal source. Unity copies whatever the size; other sizes raise ErrInvalidValue.
void SoundApplyVolume(uint8_t* destination, const uint8_t* source, size_t length, uint32_t bits,
                      uint16_t volume);

// The mean absolute value of the length / 2 big-endian samples, or 0xffffffff when
// their sum does not fit in 32 bits. A block without a whole sample has level 0.
uint32_t SoundLevel(const uint8_t* buffer, size_t length);

// The result of SoundConvertForCall: either a new block (owned) or, when nothing had
// to change, the caller's own bytes.
struct SoundConverted {
  MemBlock owned;
  const uint8_t* data = nullptr;
  size_t length = 0;
};

// Canonical sound of 1 or 2 channels and 8 or 16 bits to 16-bit mono at callRate;
// other channel counts or sizes raise ErrDataFormat. The caller's buffer is never
// changed and intermediate blocks are freed.
SoundConverted SoundConvertForCall(const uint8_t* buffer, size_t length, uint32_t channels, uint32_t rate,
                                   uint32_t bits, uint32_t callRate);

}  // namespace tandrel
