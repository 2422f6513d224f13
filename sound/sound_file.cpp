/*
 * Reduces three source layouts to one result: a big-endian header in the caller's buffer plus the
 * offset, length and encoding flags of the samples. Parse picks the reader by the leading
 * identifiers; WAV and AIFF share WalkChunks, which fills a SoundDescription that SoundWriteHeader
 * turns into bytes, while ParseSnd rebuilds its header field by field. Structure is read only
 * within available, but sample ranges are cut against total, since samples may run past the bytes
 * at hand. SoundLoadImage passes one length for both, so it can copy the range it gets back.
 */
#include "sound/sound_file.h"

#include <algorithm>
#include <cstring>

#include "base/byte_order.h"
#include "base/error.h"
#include "sound/sound_convert.h"

namespace tandrel {
namespace {

bool HasId(const uint8_t* bytes, const char* id) { return std::memcmp(bytes, id, 4) == 0; }

bool ValidChannels(uint32_t channels) { return channels >= 1 && channels <= 32; }
// Each size is a whole number of bytes and at least one, so the bits / 8 divisions further down
// cannot divide by zero.
bool ValidBits(uint32_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32 || bits == 48; }
bool ValidRate(uint32_t rate) { return rate >= 1000 && rate <= 200000; }

SoundEncoding ChannelFlags(uint32_t channels) {
  if (channels == 1) return SoundEncodingMono;
  if (channels == 2) return SoundEncodingStereo;
  return 0;
}

SoundEncoding SizeFlags(uint32_t bits) {
  if (bits == 8) return SoundEncoding8Bit;
  if (bits == 16) return SoundEncoding16Bit;
  return 0;
}

// What a chunk walk found; the data range is already bounded by the total length.
struct SoundDescription {
  uint32_t channels = 0;
  uint32_t bits = 0;
  uint32_t rate = 0;
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
  bool formatFound = false;
  bool dataFound = false;
};

// The data length a source declares, cut so that offset + length stays within total.
uint32_t BoundedLength(uint32_t offset, uint64_t declared, uint32_t total) {
  // Needs offset <= total, or the subtraction wraps; callers clamp the offset first. With offset
  // 44 and total 1000, a declared 0xffffffff becomes 956.
  return static_cast<uint32_t>(std::min<uint64_t>(declared, total - offset));
}

// The end of the chunks: the container's declared size, but never past the bytes at hand.
uint64_t ChunksEnd(uint32_t containerSize, uint32_t available) {
  // The + 8 covers the identifier and size field that the container's own count leaves out: a
  // declared 1000 with 5000 bytes at hand ends the walk at 1008, while with 600 at hand it ends at
  // 600.
  return std::min<uint64_t>(std::min<uint64_t>(containerSize, available) + 8, available);
}

// One chunk of a RIFF or IFF container: its identifier, declared size and the part of
// its content that lies within the walk's end.
struct Chunk {
  const uint8_t* id;
  uint32_t declared;
  uint64_t contentOffset;
  uint64_t usable;
};

// Calls visit for each chunk whose 8-byte header lies before end, from offset 12.
// Content is padded to an even length.
template <bool BigEndian, typename Visit>
void WalkChunks(const uint8_t* bytes, uint64_t end, Visit visit) {
  uint64_t position = 12;
  while (position + 8 <= end) {
    const uint8_t* header = bytes + position;
    Chunk chunk;
    chunk.id = header;
    chunk.declared = BigEndian ? ReadU32BE(header + 4) : ReadU32LE(header + 4);
    chunk.contentOffset = position + 8;
    chunk.usable = std::min<uint64_t>(chunk.declared, end - chunk.contentOffset);
    visit(chunk);
    // Stepping by usable rather than declared keeps the position at or just past end, and the 8
    // header bytes guarantee progress even for an empty chunk. Content of 5 bytes at offset 20
    // puts the next header at 26.
    position = chunk.contentOffset + ((chunk.usable + 1) & ~uint64_t{1});
  }
}

void CheckComplete(const SoundDescription& sound) {
  if (!sound.formatFound || !sound.dataFound || sound.dataLength == 0) RaiseError(ErrDataCorrupt);
}

SoundDescription WalkWav(const uint8_t* bytes, uint32_t available, uint32_t total) {
  SoundDescription sound;
  uint64_t end = ChunksEnd(ReadU32LE(bytes + 4), available);
  WalkChunks<false>(bytes, end, [&](const Chunk& chunk) {
    const uint8_t* content = bytes + chunk.contentOffset;
    // Only the first format chunk counts; later ones fail both tests and are skipped. The data
    // chunk may come before it, as CheckComplete runs after the walk.
    if (HasId(chunk.id, "fmt ") && !sound.formatFound) {
      if (chunk.usable < 16) RaiseError(ErrDataCorrupt);
      if (ReadU16LE(content) != 1) RaiseError(ErrDataFormat);
      sound.channels = ReadU16LE(content + 2);
      if (!ValidChannels(sound.channels)) RaiseError(ErrDataCorrupt);
      sound.rate = ReadU32LE(content + 4);
      if (!ValidRate(sound.rate)) RaiseError(ErrDataCorrupt);
      sound.bits = ReadU16LE(content + 14);
      if (!ValidBits(sound.bits)) RaiseError(ErrDataFormat);
      sound.formatFound = true;
    } else if (HasId(chunk.id, "data") && !sound.dataFound) {
      sound.dataOffset = static_cast<uint32_t>(std::min<uint64_t>(chunk.contentOffset, total));
      // The declared size is used here, not usable: when only the start of a file is at hand,
      // usable stops at available although the samples may run on to total.
      sound.dataLength = BoundedLength(sound.dataOffset, chunk.declared, total);
      sound.dataFound = true;
    }
  });
  CheckComplete(sound);
  return sound;
}

// The rate of an 80-bit extended value: the top 32 bits of the mantissa shifted right
// by 30 minus the exponent's low byte, rounded by the last bit shifted out.
uint32_t ExtendedRate(const uint8_t* value) {
  uint32_t mantissa = ReadU32BE(value + 2);
  // For 44100 the exponent bytes are 0x400e and the mantissa starts 0xac440000: the shift is 30 -
  // 14 = 16, and 0xac440000 >> 16 gives 44100.
  uint32_t shift = (30u - value[1]) & 0xff;
  if (shift == 0) return mantissa;
  // A zero result fails ValidRate, so the caller reports corrupt data. The zero shift is handled
  // before this because shift - 1 below would wrap.
  if (shift > 32) return 0;
  uint64_t wide = mantissa;
  return static_cast<uint32_t>((wide >> shift) + ((wide >> (shift - 1)) & 1));
}

SoundDescription WalkAiff(const uint8_t* bytes, uint32_t available, uint32_t total) {
  SoundDescription sound;
  uint64_t end = ChunksEnd(ReadU32BE(bytes + 4), available);
  WalkChunks<true>(bytes, end, [&](const Chunk& chunk) {
    const uint8_t* content = bytes + chunk.contentOffset;
    if (HasId(chunk.id, "COMM") && !sound.formatFound) {
      if (chunk.usable < 18) RaiseError(ErrDataCorrupt);
      sound.channels = ReadU16BE(content);
      if (!ValidChannels(sound.channels)) RaiseError(ErrDataCorrupt);
      sound.bits = ReadU16BE(content + 6);
      if (!ValidBits(sound.bits)) RaiseError(ErrDataFormat);
      sound.rate = ExtendedRate(content + 8);
      if (!ValidRate(sound.rate)) RaiseError(ErrDataCorrupt);
      sound.formatFound = true;
    } else if (HasId(chunk.id, "SSND") && !sound.dataFound) {
      if (chunk.usable < 8) RaiseError(ErrDataCorrupt);
      // The samples start after two 4-byte fields, the first of which gives a further offset.
      // Capping skip at the declared size keeps the subtraction below from wrapping: an offset of
      // 4 in a chunk of 1000 gives skip 12 and 988 bytes of samples.
      uint64_t skip = std::min<uint64_t>(uint64_t{ReadU32BE(content)} + 8, 0xffffffff);
      skip = std::min<uint64_t>(skip, chunk.declared);
      uint64_t offset = std::min<uint64_t>(chunk.contentOffset + skip, 0xffffffff);
      sound.dataOffset = static_cast<uint32_t>(std::min<uint64_t>(offset, total));
      sound.dataLength = BoundedLength(sound.dataOffset, chunk.declared - skip, total);
      sound.dataFound = true;
    }
  });
  CheckComplete(sound);
  return sound;
}

struct ParseResult {
  uint32_t headerLength;
  uint32_t dataOffset;
  uint32_t dataLength;
  SoundEncoding encoding;
};

ParseResult ParseSnd(const uint8_t* bytes, uint32_t available, uint32_t total, uint8_t* header) {
  // Parse has made sure of 16 bytes, enough for the version field, so a wrong version is reported
  // as such even when the rest of the header is cut short.
  if (ReadU16BE(bytes + SoundHeaderVersionAt) != 1) RaiseError(ErrDataVersion);
  if (available < SoundHeaderFixedLength) RaiseError(ErrDataCorrupt);

  uint32_t extra1 = bytes[SoundHeaderExtraLength1At];
  uint32_t extra2 = bytes[SoundHeaderExtraLength2At];
  // Extra items that do not fit in the bytes at hand are dropped together, and the sound is still
  // accepted. Each length is one byte, so the rounded header is at most 560 bytes, within
  // SoundHeaderCapacityMin.
  if (SoundHeaderFixedLength + extra1 + extra2 > available) extra1 = extra2 = 0;
  uint32_t length = (SoundHeaderFixedLength + extra1 + extra2 + 7) & ~7u;
  std::memset(header, 0, length);

  WriteU32BE(header + SoundHeaderMagicAt, SoundHeaderMagic);
  WriteU16BE(header + SoundHeaderVersionAt, 1);
  WriteU16BE(header + SoundHeaderLengthAt, static_cast<uint16_t>(length));
  uint32_t channels = bytes[SoundHeaderChannelsAt];
  if (!ValidChannels(channels)) RaiseError(ErrDataCorrupt);
  uint32_t bits = bytes[SoundHeaderBitsAt];
  if (!ValidBits(bits)) RaiseError(ErrDataFormat);
  uint32_t rate = ReadU32BE(bytes + SoundHeaderRateAt);
  if (!ValidRate(rate)) RaiseError(ErrDataCorrupt);
  header[SoundHeaderChannelsAt] = static_cast<uint8_t>(channels);
  header[SoundHeaderBitsAt] = static_cast<uint8_t>(bits);
  WriteU32BE(header + SoundHeaderRateAt, rate);
  std::memcpy(header + SoundHeaderExtraAAt, bytes + SoundHeaderExtraAAt, 4);  // fields A and B
  header[SoundHeaderExtraLength1At] = static_cast<uint8_t>(extra1);
  header[SoundHeaderExtraLength2At] = static_cast<uint8_t>(extra2);
  if (extra1 + extra2) {
    std::memcpy(header + SoundHeaderFixedLength, bytes + SoundHeaderFixedLength, extra1 + extra2);
  }

  // The samples are located by the source's own header length, which may differ from the rounded
  // length written above.
  uint32_t dataOffset = std::min<uint32_t>(ReadU16BE(bytes + SoundHeaderLengthAt), total);
  uint32_t dataLength = BoundedLength(dataOffset, ReadU32BE(bytes + SoundHeaderDataLengthAt), total);
  if (dataLength == 0) RaiseError(ErrDataCorrupt);
  WriteU32BE(header + SoundHeaderDataLengthAt, dataLength);

  uint32_t compression = ReadU32BE(bytes + SoundHeaderCompressionAt);
  WriteU32BE(header + SoundHeaderCompressionAt, compression);
  // Uncompressed sound gets its count from the bounded length, so the two agree; 1001 bytes of
  // 16-bit samples count as 500. For compressed sound the byte length does not give the count, so
  // the source's value is kept.
  uint32_t samples = compression == 0 ? dataLength / (bits / 8) : ReadU32BE(bytes + SoundHeaderSampleCountAt);
  WriteU32BE(header + SoundHeaderSampleCountAt, samples);

  return {length, dataOffset, dataLength, SizeFlags(bits) | ChannelFlags(channels)};
}

void CheckHeaderRoom(const uint8_t* header, uint32_t capacity) {
  if (!header || capacity < SoundHeaderCapacityMin) RaiseError(ErrInvalidValue);
}

ParseResult Parse(const uint8_t* bytes, uint32_t available, uint32_t total, uint8_t* header,
                  uint32_t headerCapacity) {
  if (!bytes && available) RaiseError(ErrInvalidValue);
  // The length tests come first so that the identifier reads stay in bounds; null with zero bytes
  // fails all three format tests and ends as ErrDataFormat.
  if (available >= 12 && HasId(bytes, "RIFF") && HasId(bytes + 8, "WAVE")) {
    CheckHeaderRoom(header, headerCapacity);
    SoundDescription sound = WalkWav(bytes, available, total);
    // Foreign 8-bit WAV samples are unsigned, 16-bit ones little-endian.
    SoundEncoding size = sound.bits == 8    ? SoundEncoding8Bit | SoundEncodingUnsigned
                         : sound.bits == 16 ? SoundEncoding16Bit | SoundEncodingLittleEndian
                                            : 0;
    return {SoundWriteHeader(header, sound.channels, sound.bits, sound.rate, sound.dataLength), sound.dataOffset,
            sound.dataLength, size | ChannelFlags(sound.channels)};
  }
  if (available >= 12 && HasId(bytes, "FORM") && HasId(bytes + 8, "AIFF")) {
    CheckHeaderRoom(header, headerCapacity);
    SoundDescription sound = WalkAiff(bytes, available, total);
    return {SoundWriteHeader(header, sound.channels, sound.bits, sound.rate, sound.dataLength), sound.dataOffset,
            sound.dataLength, SizeFlags(sound.bits) | ChannelFlags(sound.channels)};
  }
  // Versions 0 and 2 to 255 are recognised here and then refused by ParseSnd with ErrDataVersion;
  // 256 and above end as ErrDataFormat.
  if (available >= 16 && ReadU32BE(bytes) == SoundHeaderMagic && ReadU16BE(bytes + SoundHeaderVersionAt) < 256) {
    CheckHeaderRoom(header, headerCapacity);
    return ParseSnd(bytes, available, total, header);
  }
  RaiseError(ErrDataFormat);
}

}  // namespace

uint32_t SoundWriteHeader(uint8_t* header, uint32_t channels, uint32_t bits, uint32_t rate, uint32_t dataLength) {
  std::memset(header, 0, SoundHeaderFixedLength);
  WriteU32BE(header + SoundHeaderMagicAt, SoundHeaderMagic);
  WriteU16BE(header + SoundHeaderVersionAt, 1);
  header[SoundHeaderChannelsAt] = static_cast<uint8_t>(channels);
  header[SoundHeaderBitsAt] = static_cast<uint8_t>(bits);
  WriteU32BE(header + SoundHeaderRateAt, rate);
  // Samples are counted across channels, not per channel: 4000 bytes of 16-bit stereo give 2000.
  WriteU32BE(header + SoundHeaderSampleCountAt, dataLength / (bits / 8));
  WriteU32BE(header + SoundHeaderDataLengthAt, dataLength);
  WriteU16BE(header + SoundHeaderLengthAt, SoundHeaderFixedLength);
  return SoundHeaderFixedLength;
}

uint32_t SoundParseHeader(const uint8_t* bytes, uint32_t available, uint32_t total, uint8_t* header,
                          uint32_t headerCapacity, uint32_t* dataOffset, uint32_t* dataLength,
                          SoundEncoding* encoding) {
  ParseResult result = Parse(bytes, available, total, header, headerCapacity);
  if (dataOffset) *dataOffset = result.dataOffset;
  if (dataLength) *dataLength = result.dataLength;
  if (encoding) *encoding = result.encoding;
  return result.headerLength;
}

SoundImage SoundLoadImage(const uint8_t* bytes, uint32_t length, size_t* totalLength) {
  uint8_t header[SoundHeaderCapacityMin];
  ParseResult parsed = Parse(bytes, length, length, header, sizeof header);
  size_t imageLength = size_t{parsed.headerLength} + parsed.dataLength;
  SoundImage image{MemBlockAllocate(imageLength), imageLength};
  std::memcpy(image.data.get(), header, parsed.headerLength);
  uint8_t* samples = image.data.get() + parsed.headerLength;
  // The range fits inside bytes because the parse was bounded by the same length. WAV samples at
  // offset 44 move to 48 in the image, right after the new header.
  std::memcpy(samples, bytes + parsed.dataOffset, parsed.dataLength);
  SoundToCanonical(samples, parsed.dataLength, parsed.encoding);
  if (totalLength) *totalLength = imageLength;
  return image;
}

}  // namespace tandrel
