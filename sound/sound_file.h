// The sound file readers: uncompressed WAV, uncompressed AIFF and the program's own
// "%SND" format, recognised from their first bytes and described by one normalized
// %SND header, and the loader that turns a whole source into a SoundImage. Sources
// come from the user's disk and from other programs: every read is bounded by the
// bytes given, and nothing is allocated before the header has passed its checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/memory.h"
#include "sound/sound_format.h"

namespace tandrel {

// The fixed part of a %SND header; a header the program writes is this plus the two
// extra items, rounded up to a multiple of 8.
constexpr uint32_t SoundHeaderFixedLength = 48;
// The room SoundParseHeader needs for the header it writes.
constexpr uint32_t SoundHeaderCapacityMin = 1024;

// Field offsets of the %SND header (all multi-byte fields big-endian).
constexpr uint32_t SoundHeaderMagicAt = 0;
constexpr uint32_t SoundHeaderVersionAt = 4;
constexpr uint32_t SoundHeaderChannelsAt = 6;
constexpr uint32_t SoundHeaderBitsAt = 7;
constexpr uint32_t SoundHeaderRateAt = 8;
constexpr uint32_t SoundHeaderSampleCountAt = 12;
constexpr uint32_t SoundHeaderCompressionAt = 16;
constexpr uint32_t SoundHeaderDataLengthAt = 20;
constexpr uint32_t SoundHeaderLengthAt = 40;
constexpr uint32_t SoundHeaderExtraAAt = 42;
constexpr uint32_t SoundHeaderExtraBAt = 44;
constexpr uint32_t SoundHeaderExtraLength1At = 46;
constexpr uint32_t SoundHeaderExtraLength2At = 47;

constexpr uint32_t SoundHeaderMagic = 0x25534e44;  // "%SND"

// A whole sound in memory: a %SND header followed by canonical samples, in one block
// from the framework allocator.
using SoundImage = SizedBlock;

// Writes the 48-byte header of uncompressed samples with no extra items; the sample
// count is dataLength over the sample size (bits 8 or 16). Returns the header length.
uint32_t SoundWriteHeader(uint8_t* header, uint32_t channels, uint32_t bits, uint32_t rate, uint32_t dataLength);

// Recognises a WAV, AIFF or %SND source from its first available bytes (a file's
// first 8192, or a whole pasted sound); total is the size of the whole source and
// bounds the data. Writes the normalized %SND header into header (room for at least
// SoundHeaderCapacityMin bytes, else ErrInvalidValue) and returns its length. The
// data offset (from the start of the source), data length and encoding outputs may
// be null. Raises ErrDataFormat, ErrDataCorrupt or ErrDataVersion for sources it does
// not accept.
uint32_t SoundParseHeader(const uint8_t* bytes, uint32_t available, uint32_t total, uint8_t* header,
                          uint32_t headerCapacity, uint32_t* dataOffset, uint32_t* dataLength,
                          SoundEncoding* encoding);

// Parses a whole source and returns it as a new image: the normalized header and the
// data converted to the canonical encoding. totalLength, if given, receives the
// image's length.
SoundImage SoundLoadImage(const uint8_t* bytes, uint32_t length, size_t* totalLength = nullptr);

}  // namespace tandrel
