/*
 * Builds WAV, AIFF and %SND files byte by byte in memory and checks what the header parser and the
 * image loader make of them. Small writers append numbers in either byte order, and the builders
 * on top of them add chunk and file headers whose declared sizes can be made to lie. Rows of the
 * format tables go through Check into Parse, which runs the parser on an exactly sized copy and
 * turns a raised error into a code. Whatever the source's layout, the result is one normalized
 * big-endian header, and the loader puts converted samples behind it.
 */
#include "sound/sound_file.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/byte_order.h"
#include "base/error.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;
using Bytes = std::vector<uint8_t>;

// Appends the low size bytes of value, least significant first: 0x1234 in 2 bytes gives 34 12.
// size may be at most 4, as a shift by 32 or more is undefined for this type.
void PutLE(Bytes& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Most significant byte first, so 0x1234 in 2 bytes gives 12 34. Higher bytes that do not fit are
// dropped without notice.
void PutBE(Bytes& bytes, uint32_t value, int size) {
  for (int i = size - 1; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A chunk with its 8-byte header; the size is the content's unless declared, and odd
// content gets its pad byte.
Bytes Chunk(const char* id, const Bytes& content, bool bigEndian, std::optional<uint32_t> declared = {}) {
  Bytes chunk(id, id + 4);
  // declared replaces just the number, not the content, which is how a chunk comes to claim more
  // than it holds.
  uint32_t size = declared.value_or(static_cast<uint32_t>(content.size()));
  bigEndian ? PutBE(chunk, size, 4) : PutLE(chunk, size, 4);
  chunk.insert(chunk.end(), content.begin(), content.end());
  // The pad byte is not part of the size: 3 bytes of content declare 3 yet take 12 with the
  // header, and the next chunk starts at an even offset.
  if (content.size() % 2) chunk.push_back(0);
  return chunk;
}

Bytes Container(const char* magic, const char* form, const Bytes& chunks, bool bigEndian,
                std::optional<uint32_t> declared = {}) {
  Bytes file(magic, magic + 4);
  // The size counts the 4-byte form name and the chunks, but not the 8 bytes of magic and size in
  // front.
  uint32_t size = declared.value_or(static_cast<uint32_t>(chunks.size() + 4));
  bigEndian ? PutBE(file, size, 4) : PutLE(file, size, 4);
  file.insert(file.end(), form, form + 4);
  file.insert(file.end(), chunks.begin(), chunks.end());
  return file;
}

Bytes Wav(std::initializer_list<Bytes> chunks) { return Container("RIFF", "WAVE", Concat(chunks), false); }
Bytes Aiff(std::initializer_list<Bytes> chunks) { return Container("FORM", "AIFF", Concat(chunks), true); }

// The chunk takes 24 bytes with its header, so samples in a data chunk right behind it start at 12
// + 24 + 8 = 44, the offset many rows expect. Byte rate and frame size are derived: 22050 Hz, 2
// channels and 16 bits give 88200 and 4.
Bytes Fmt(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
  Bytes content;
  PutLE(content, tag, 2);
  PutLE(content, channels, 2);
  PutLE(content, rate, 4);
  PutLE(content, rate * channels * bits / 8, 4);
  PutLE(content, channels * bits / 8, 2);
  PutLE(content, bits, 2);
  return Chunk("fmt ", content, false);
}

Bytes Data(const Bytes& samples, std::optional<uint32_t> declared = {}) {
  return Chunk("data", samples, false, declared);
}

// The 80-bit extended value of a whole rate, as AIFF writers store it.
std::array<uint8_t, 10> Extended(uint32_t rate) {
  // The exponent starts at 31, the weight of the top bit, and drops by one for each shift that
  // moves the leading 1 up there. 44100 (0xac44) takes 16 shifts: exponent 15, biased 16398 or
  // 0x400e, mantissa 0xac440000. A rate of 0 would loop forever and must not be passed.
  int exponent = 31;
  while (!(rate & 0x80000000u)) {
    rate <<= 1;
    --exponent;
  }
  uint32_t biased = 16383 + exponent;
  return {static_cast<uint8_t>(biased >> 8), static_cast<uint8_t>(biased), static_cast<uint8_t>(rate >> 24),
          static_cast<uint8_t>(rate >> 16), static_cast<uint8_t>(rate >> 8), static_cast<uint8_t>(rate), 0, 0, 0, 0};
}

// Takes the rate as raw bytes, so that encodings Extended would not produce can be tried. The 18
// bytes of content make a chunk of 26.
Bytes CommRaw(uint32_t channels, uint32_t bits, const std::array<uint8_t, 10>& rate) {
  Bytes content;
  PutBE(content, channels, 2);
  PutBE(content, 1000, 4);  // frame count, not used
  PutBE(content, bits, 2);
  content.insert(content.end(), rate.begin(), rate.end());
  return Chunk("COMM", content, true);
}

Bytes Comm(uint32_t channels, uint32_t bits, uint32_t rate) { return CommRaw(channels, bits, Extended(rate)); }

// Two 4-byte fields precede the samples, so with COMM in front they start at 12 + 26 + 8 + 8 = 54.
// The offset field skips further from there: 4 gives 58 and leaves 36 of 40 bytes.
Bytes Ssnd(uint32_t offset, const Bytes& samples) {
  Bytes content;
  PutBE(content, offset, 4);
  PutBE(content, 0, 4);  // block size
  content.insert(content.end(), samples.begin(), samples.end());
  return Chunk("SSND", content, true);
}

// The defaults describe a valid 16-bit mono sound, and a test changes the fields it is about. As 0
// means "work it out" for dataLength, a stored length of 0 needs empty samples as well.
struct SndFields {
  uint32_t version = 1;
  uint32_t channels = 1;
  uint32_t bits = 16;
  uint32_t rate = 11025;
  uint32_t sampleCount = 0;
  uint32_t compression = 0;
  uint32_t dataLength = 0;  // 0: the samples' size
  uint32_t headerLength = 0;  // 0: 48 plus the extra items
  uint32_t extraA = 0, extraB = 0;
  Bytes extra1, extra2;
  std::optional<uint32_t> extraLength1, extraLength2;  // declared lengths, when not the items'
  uint8_t reservedFill = 0;
};

Bytes Snd(const SndFields& f, const Bytes& samples) {
  Bytes header;
  PutBE(header, SoundHeaderMagic, 4);
  PutBE(header, f.version, 2);
  PutBE(header, f.channels, 1);
  PutBE(header, f.bits, 1);
  PutBE(header, f.rate, 4);
  PutBE(header, f.sampleCount, 4);
  PutBE(header, f.compression, 4);
  PutBE(header, f.dataLength ? f.dataLength : static_cast<uint32_t>(samples.size()), 4);
  header.insert(header.end(), 16, f.reservedFill);
  // Rounded up to a multiple of 8: items of 5 and 6 bytes make 59, adding 7 gives 66, and the mask
  // leaves 64.
  uint32_t length = f.headerLength ? f.headerLength
                                   : static_cast<uint32_t>((48 + f.extra1.size() + f.extra2.size() + 7) & ~7u);
  PutBE(header, length, 2);
  PutBE(header, f.extraA, 2);
  PutBE(header, f.extraB, 2);
  PutBE(header, f.extraLength1.value_or(static_cast<uint32_t>(f.extra1.size())), 1);
  PutBE(header, f.extraLength2.value_or(static_cast<uint32_t>(f.extra2.size())), 1);
  header.insert(header.end(), f.extra1.begin(), f.extra1.end());
  header.insert(header.end(), f.extra2.begin(), f.extra2.end());
  // Only a computed length is padded out. One set by the test is written as given while the header
  // keeps its real size, so the two can disagree.
  if (!f.headerLength && header.size() < length) header.resize(length, 0);
  return Concat({header, samples});
}

// After an error headerLength is still 0 and header is empty, so the error must be checked before
// Field32 or Field16 reads from it.
struct Parsed {
  ErrorCode error = 0;
  uint32_t headerLength = 0;
  Bytes header;
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
  SoundEncoding encoding = 0;

  uint32_t Field32(uint32_t at) const { return ReadU32BE(header.data() + at); }
  uint32_t Field16(uint32_t at) const { return ReadU16BE(header.data() + at); }
};

// available is how many bytes the parser may read, total how long the file is said to be.
// available must not exceed the source's size, or the parser could run off the copy; total may,
// since it can stand for data that is not in memory.
Parsed Parse(const Bytes& source, std::optional<uint32_t> available = {}, std::optional<uint32_t> total = {},
             uint32_t capacity = 1024) {
  Parsed parsed;
  // Sixteen bytes of 0xee follow the capacity. A changed one reveals a write past the end, and
  // this is checked even when the parser raised an error.
  Bytes header(capacity + 16, 0xee);
  // The source is copied into a block of its own size, so that any read past it is
  // caught by the sanitizer.
  std::unique_ptr<uint8_t[]> exact(new uint8_t[source.size() + !source.size()]);
  std::copy(source.begin(), source.end(), exact.get());
  parsed.error = RaisedCode([&] {
    parsed.headerLength = SoundParseHeader(exact.get(), available.value_or(static_cast<uint32_t>(source.size())),
                                           total.value_or(static_cast<uint32_t>(source.size())), header.data(),
                                           capacity, &parsed.dataOffset, &parsed.dataLength, &parsed.encoding);
  });
  for (size_t i = capacity; i < header.size(); ++i) EXPECT_EQ(header[i], 0xee) << "wrote past the capacity";
  header.resize(parsed.headerLength);
  parsed.header = header;
  return parsed;
}

Bytes Truncated(Bytes bytes, size_t length) {
  bytes.resize(length);
  return bytes;
}

Bytes Samples(size_t count) {
  Bytes samples(count);
  for (size_t i = 0; i < count; ++i) samples[i] = static_cast<uint8_t>(i * 7 + 1);
  return samples;
}

// A source, how to parse it, and what must come out: an error, or the data range and
// the encoding.
struct Case {
  const char* what;
  Bytes source;
  ErrorCode error;
  uint32_t dataOffset = 0;
  uint32_t dataLength = 0;
  SoundEncoding encoding = 0;
  std::optional<uint32_t> available = {};
  std::optional<uint32_t> total = {};
};

void Check(const Case& c) {
  Parsed parsed = Parse(c.source, c.available, c.total);
  EXPECT_EQ(parsed.error, c.error) << c.what;
  // The outputs mean nothing after an error, and an unexpected error has just been reported.
  if (c.error || parsed.error) return;
  EXPECT_EQ(parsed.dataOffset, c.dataOffset) << c.what;
  EXPECT_EQ(parsed.dataLength, c.dataLength) << c.what;
  EXPECT_EQ(parsed.encoding, c.encoding) << c.what;
}

// Chunks may come in either order, and the first fmt and the first data chunk count. The repeated
// fmt carries a refused tag, channel count and rate, so using it would raise an error.
TEST(SoundParseHeader, WavCases) {
  Bytes fmt16 = Fmt(1, 2, 22050, 16);
  Bytes big = Samples(20000);
  // A data length beyond the file is cut to fit, but a chunk to be skipped must really lie inside
  // it. The junk content starts at 44, and 44 + 0xfffffff0 would wrap to 28 in 32 bits, back
  // inside the fmt chunk. With 9000 bytes of junk the data header sits at 9044, out of reach of
  // the 8192 bytes at hand although the total covers it. The declared RIFF size of 28 ends the
  // file at 36, just before the data chunk.
  Case cases[] = {
      {"plain 16-bit stereo", Wav({fmt16, Data(Samples(400))}), 0, 44, 400, 0x2a},
      {"8-bit mono", Wav({Fmt(1, 1, 8000, 8), Data(Samples(9))}), 0, 44, 9, 0x15},
      {"24-bit: no size flag", Wav({Fmt(1, 1, 8000, 24), Data(Samples(9))}), 0, 44, 9, 0x10},
      {"32 channels: no channel flag", Wav({Fmt(1, 32, 8000, 16), Data(Samples(64))}), 0, 44, 64, 0x0a},
      {"data before fmt", Wav({Data(Samples(10)), fmt16}), 0, 20, 10, 0x2a},
      {"odd chunk before data is padded", Wav({fmt16, Chunk("junk", Samples(3), false), Data(Samples(8))}), 0, 56, 8,
       0x2a},
      {"data declared past the end", Wav({fmt16, Data(Samples(100), 5000)}), 0, 44, 100, 0x2a},
      {"data declared 4 GB", Wav({fmt16, Data(Samples(100), 0xffffffff)}), 0, 44, 100, 0x2a},
      {"later fmt ignored", Wav({fmt16, Fmt(3, 0, 1, 7), Data(Samples(8))}), 0, 68, 8, 0x2a},
      {"later data ignored", Wav({fmt16, Data(Samples(8)), Data(Samples(20))}), 0, 44, 8, 0x2a},
      {"first 8192 of a longer file", Wav({fmt16, Data(big)}), 0, 44, 20000, 0x2a, 8192},
      {"float", Wav({Fmt(3, 1, 8000, 32), Data(Samples(8))}), ErrDataFormat},
      {"extensible", Wav({Fmt(0xfffe, 1, 8000, 16), Data(Samples(8))}), ErrDataFormat},
      {"0 channels", Wav({Fmt(1, 0, 8000, 16), Data(Samples(8))}), ErrDataCorrupt},
      {"33 channels", Wav({Fmt(1, 33, 8000, 16), Data(Samples(8))}), ErrDataCorrupt},
      {"500 Hz", Wav({Fmt(1, 1, 500, 16), Data(Samples(8))}), ErrDataCorrupt},
      {"200001 Hz", Wav({Fmt(1, 1, 200001, 16), Data(Samples(8))}), ErrDataCorrupt},
      {"12 bits", Wav({Fmt(1, 1, 8000, 12), Data(Samples(8))}), ErrDataFormat},
      {"short fmt", Wav({Chunk("fmt ", Samples(14), false), Data(Samples(8))}), ErrDataCorrupt},
      {"fmt cut by the end", Truncated(Wav({fmt16}), 34), ErrDataCorrupt},
      {"no data", Wav({fmt16}), ErrDataCorrupt},
      {"no fmt", Wav({Data(Samples(8))}), ErrDataCorrupt},
      {"empty data", Wav({fmt16, Data({})}), ErrDataCorrupt},
      {"data starts past the bytes at hand", Wav({fmt16, Chunk("junk", Samples(9000), false), Data(Samples(8))}),
       ErrDataCorrupt, 0, 0, 0, 8192},
      {"huge chunk before data", Wav({fmt16, Chunk("junk", Samples(4), false, 0xfffffff0), Data(Samples(8))}),
       ErrDataCorrupt},
      {"RIFF size ends before data", Container("RIFF", "WAVE", Concat({fmt16, Data(Samples(8))}), false, 28),
       ErrDataCorrupt},
      {"too short to be recognised", Bytes({'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}), ErrDataFormat},
      {"RIFF of another kind", Container("RIFF", "AVI ", Concat({fmt16, Data(Samples(8))}), false), ErrDataFormat},
  };
  for (const Case& c : cases) Check(c);
}

TEST(SoundParseHeader, WavDataCutToTotal) {
  // The data chunk's header is among the bytes at hand, the data goes on in the file.
  Bytes file = Wav({Fmt(1, 1, 11025, 16), Data(Samples(100), 100000)});
  // The file is said to be 50044 bytes long, so the declared 100000 is cut to 50044 - 44 = 50000,
  // far more than the 100 sample bytes in memory.
  Parsed parsed = Parse(file, static_cast<uint32_t>(file.size()), 50044);
  EXPECT_EQ(parsed.dataOffset, 44u);
  EXPECT_EQ(parsed.dataLength, 50000u);
  // A total below the data's start leaves no data.
  EXPECT_EQ(Parse(file, static_cast<uint32_t>(file.size()), 40).error, ErrDataCorrupt);
}

// The whole header is compared, so the reserved bytes and the fields a WAV file has no values for
// must come out as zeros too.
TEST(SoundParseHeader, NormalizedHeaderFromWav) {
  Parsed parsed = Parse(Wav({Fmt(1, 2, 44100, 16), Data(Samples(4000))}));
  ASSERT_EQ(parsed.error, 0u);
  ASSERT_EQ(parsed.headerLength, 48u);
  Bytes expected;
  PutBE(expected, SoundHeaderMagic, 4);
  PutBE(expected, 1, 2);
  PutBE(expected, 2, 1);
  PutBE(expected, 16, 1);
  PutBE(expected, 44100, 4);
  PutBE(expected, 2000, 4);  // sample count: 4000 bytes of 16 bits
  PutBE(expected, 0, 4);
  PutBE(expected, 4000, 4);
  expected.insert(expected.end(), 16, 0);
  PutBE(expected, 48, 2);
  expected.insert(expected.end(), 6, 0);
  EXPECT_EQ(parsed.header, expected);
}

TEST(SoundParseHeader, AiffCases) {
  Bytes comm16 = Comm(2, 16, 44100);
  // An offset field of 0xfffffffc added to 54 would wrap to 50 in 32 bits and look valid, so it
  // must be refused. The COMT chunk takes 14 bytes with header and pad, which moves the data from
  // 54 to 68. An AIFC form is refused even when its chunks are those of a good AIFF file.
  Case cases[] = {
      {"8-bit mono", Aiff({Comm(1, 8, 8000), Ssnd(0, Samples(10))}), 0, 54, 10, 0x14},
      {"16-bit stereo", Aiff({comm16, Ssnd(0, Samples(40))}), 0, 54, 40, 0x28},
      {"offset field 4", Aiff({comm16, Ssnd(4, Samples(40))}), 0, 58, 36, 0x28},
      {"SSND before COMM", Aiff({Ssnd(0, Samples(40)), comm16}), 0, 28, 40, 0x28},
      {"extra chunk", Aiff({Chunk("COMT", Samples(5), true), comm16, Ssnd(0, Samples(4))}), 0, 68, 4, 0x28},
      {"offset past the chunk", Aiff({comm16, Ssnd(200, Samples(40))}), ErrDataCorrupt},
      {"offset that overflows", Aiff({comm16, Ssnd(0xfffffffc, Samples(40))}), ErrDataCorrupt},
      {"short SSND", Aiff({comm16, Chunk("SSND", Samples(7), true)}), ErrDataCorrupt},
      {"short COMM", Aiff({Chunk("COMM", Samples(17), true), Ssnd(0, Samples(4))}), ErrDataCorrupt},
      {"0 channels", Aiff({Comm(0, 16, 8000), Ssnd(0, Samples(4))}), ErrDataCorrupt},
      {"20 bits", Aiff({Comm(1, 20, 8000), Ssnd(0, Samples(4))}), ErrDataFormat},
      {"999 Hz", Aiff({Comm(1, 16, 999), Ssnd(0, Samples(4))}), ErrDataCorrupt},
      {"no SSND", Aiff({comm16}), ErrDataCorrupt},
      {"no COMM", Aiff({Ssnd(0, Samples(4))}), ErrDataCorrupt},
      {"AIFF-C", Container("FORM", "AIFC", Concat({comm16, Ssnd(0, Samples(4))}), true), ErrDataFormat},
  };
  for (const Case& c : cases) Check(c);
}

TEST(SoundParseHeader, AiffRateFromExtended) {
  // The rows fit this rule: the top 32 mantissa bits are shifted right by 0x1e minus the
  // exponent's low byte, modulo 256, and the last bit shifted out is added. A low byte of 0x0e
  // means a shift of 16, so 0xac448000 gives 44100 + 1 = 44101. A low byte of 0x00 means 30 and
  // leaves 2 + 1 = 3 Hz, which is refused.
  struct RateCase {
    std::array<uint8_t, 10> value;
    uint32_t rate;  // 0: rejected
  } cases[] = {
      {{0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0}, 44100},
      {{0x40, 0x0b, 0xfa, 0x00, 0, 0, 0, 0, 0, 0}, 8000},
      {Extended(11025), 11025},
      {Extended(200000), 200000},
      {{0x40, 0x0e, 0xac, 0x44, 0x80, 0x00, 0, 0, 0, 0}, 44101},  // last bit shifted out is 1
      {{0x40, 0x0e, 0xac, 0x44, 0x7f, 0xff, 0, 0, 0, 0}, 44100},
      {{0x7f, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0}, 44100},        // only the exponent's low byte counts
      {{0x40, 0x1e, 0x00, 0x00, 0x2b, 0x11, 0, 0, 0, 0}, 11025},  // shift 0
      {{0x40, 0xfe, 0x00, 0x00, 0x2b, 0x11, 0, 0, 0, 0}, 0},      // shift 32: all shifted out
      {{0x40, 0x00, 0xac, 0x44, 0, 0, 0, 0, 0, 0}, 0},            // shift 30: too slow
      {{0x40, 0x1f, 0x00, 0x00, 0x2b, 0x11, 0, 0, 0, 0}, 0},      // shift 255
  };
  for (const RateCase& c : cases) {
    Parsed parsed = Parse(Aiff({CommRaw(1, 16, c.value), Ssnd(0, Samples(4))}));
    if (c.rate == 0) {
      // The cast prints the exponent byte as a number; a uint8_t would be streamed as a character.
      EXPECT_EQ(parsed.error, ErrDataCorrupt) << int{c.value[1]};
    } else {
      ASSERT_EQ(parsed.error, 0u) << c.rate;
      EXPECT_EQ(parsed.Field32(SoundHeaderRateAt), c.rate);
    }
  }
}

TEST(SoundParseHeader, SndCases) {
  SndFields mono16;
  SndFields stereo8;
  stereo8.channels = 2;
  stereo8.bits = 8;
  // Versions 0 and 2 are recognised and then refused for their version, while 0x0100 is not taken
  // for this format at all.
  SndFields v2 = mono16, v256 = mono16, v0 = mono16;
  v2.version = 2;
  v256.version = 0x0100;
  v0.version = 0;
  SndFields past = mono16;
  past.dataLength = 5000;
  SndFields empty = mono16;
  empty.dataLength = 0;
  SndFields offsetPastEnd = mono16;
  offsetPastEnd.headerLength = 4000;
  SndFields noChannels = mono16, bits12 = mono16, slow = mono16;
  noChannels.channels = 0;
  bits12.bits = 12;
  slow.rate = 999;
  Bytes samples = Samples(100);
  // The two truncated sources stop at different checks: 40 bytes are enough to be recognised but
  // cannot hold the 48-byte header, and 15 are too few to be recognised.
  Case cases[] = {
      {"16-bit mono", Snd(mono16, samples), 0, 48, 100, 0x18},
      {"8-bit stereo", Snd(stereo8, samples), 0, 48, 100, 0x24},
      {"data declared past the end", Snd(past, samples), 0, 48, 100, 0x18},
      {"version 2", Snd(v2, samples), ErrDataVersion},
      {"version 0", Snd(v0, samples), ErrDataVersion},
      {"version 0x0100", Snd(v256, samples), ErrDataFormat},
      {"no data", Snd(empty, {}), ErrDataCorrupt},
      {"header length past the end", Snd(offsetPastEnd, samples), ErrDataCorrupt},
      {"0 channels", Snd(noChannels, samples), ErrDataCorrupt},
      {"12 bits", Snd(bits12, samples), ErrDataFormat},
      {"999 Hz", Snd(slow, samples), ErrDataCorrupt},
      {"40 bytes", Truncated(Snd(mono16, samples), 40), ErrDataCorrupt},
      {"15 bytes", Truncated(Snd(mono16, samples), 15), ErrDataFormat},
  };
  for (const Case& c : cases) Check(c);
}

// Tells the fields that are copied from those that are rebuilt. The extra fields and items come
// through, the reserved bytes are cleared, and 30 bytes of 16-bit samples turn the stored count of
// 999 into 15.
TEST(SoundParseHeader, SndExtraItemsAndCarriedFields) {
  SndFields fields;
  fields.extraA = 0x1234;
  fields.extraB = 0xabcd;
  fields.extra1 = {1, 2, 3, 4, 5};
  fields.extra2 = {6, 7, 8, 9, 10, 11};
  fields.compression = 0;
  fields.sampleCount = 999;  // recomputed when uncompressed
  fields.reservedFill = 0x77;
  Bytes source = Snd(fields, Samples(30));
  Parsed parsed = Parse(source);
  ASSERT_EQ(parsed.error, 0u);
  ASSERT_EQ(parsed.headerLength, 64u);  // 48 + 11 rounded up
  EXPECT_EQ(parsed.dataOffset, 64u);
  EXPECT_EQ(parsed.Field16(SoundHeaderLengthAt), 64u);
  EXPECT_EQ(parsed.Field16(SoundHeaderExtraAAt), 0x1234u);
  EXPECT_EQ(parsed.Field16(SoundHeaderExtraBAt), 0xabcdu);
  EXPECT_EQ(parsed.header[SoundHeaderExtraLength1At], 5);
  EXPECT_EQ(parsed.header[SoundHeaderExtraLength2At], 6);
  EXPECT_EQ(Bytes(parsed.header.begin() + 48, parsed.header.end()),
            Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Bytes(parsed.header.begin() + 24, parsed.header.begin() + 40), Bytes(16, 0)) << "reserved bytes";
  EXPECT_EQ(parsed.Field32(SoundHeaderSampleCountAt), 15u);

  // Compressed: the count is carried as it is.
  fields.compression = 5;
  parsed = Parse(Snd(fields, Samples(30)));
  EXPECT_EQ(parsed.Field32(SoundHeaderCompressionAt), 5u);
  EXPECT_EQ(parsed.Field32(SoundHeaderSampleCountAt), 999u);

  // Extra items that the bytes at hand cannot hold count as none.
  SndFields overlong;
  // Both lengths fit their one-byte fields, but the whole source is 78 bytes long. They come back
  // as 0 and the sound is still accepted.
  overlong.extraLength1 = 200;
  overlong.extraLength2 = 100;
  overlong.headerLength = 48;
  parsed = Parse(Snd(overlong, Samples(30)));
  ASSERT_EQ(parsed.error, 0u);
  EXPECT_EQ(parsed.headerLength, 48u);
  EXPECT_EQ(parsed.header[SoundHeaderExtraLength1At], 0);
  EXPECT_EQ(parsed.header[SoundHeaderExtraLength2At], 0);
}

// Pins the order of the checks: with a capacity of 100, unrecognised bytes fail for their format
// and a good source fails for the capacity. 1023 is refused although the header needs just 48
// bytes, so the limit does not depend on the source.
TEST(SoundParseHeader, ArgumentChecks) {
  Bytes wav = Wav({Fmt(1, 1, 8000, 16), Data(Samples(8))});
  EXPECT_EQ(Parse(wav, {}, {}, 1023).error, ErrInvalidValue);
  EXPECT_EQ(Parse(Snd(SndFields{}, Samples(8)), {}, {}, 100).error, ErrInvalidValue);
  EXPECT_EQ(Parse(Bytes(100, 0x41), {}, {}, 100).error, ErrDataFormat);  // recognised first
  EXPECT_EQ(Parse({}).error, ErrDataFormat);
  uint8_t header[1024];
  EXPECT_EQ(RaisedCode([&] { SoundParseHeader(wav.data(), 52, 52, nullptr, 1024, nullptr, nullptr, nullptr); }),
            ErrInvalidValue);
  // The outputs are optional.
  EXPECT_EQ(SoundParseHeader(wav.data(), 52, 52, header, 1024, nullptr, nullptr, nullptr), 48u);
}

TEST(SoundLoadImage, CanonicalSamplesAfterTheHeader) {
  SndFields eightBit;
  eightBit.bits = 8;
  // Canonical samples are big-endian at 16 bits and signed at 8. A WAV file's unsigned bytes have
  // their top bit flipped: 0x80 becomes 0x00, 0x00 becomes 0x80 and 0xff becomes 0x7f. AIFF and
  // %SND samples pass unchanged. The three-byte row also shows that the chunk's pad byte stays out
  // of the image.
  struct LoadCase {
    const char* what;
    Bytes source;
    Bytes samples;
  } cases[] = {
      {"16-bit little-endian WAV", Wav({Fmt(1, 1, 8000, 16), Data({0x34, 0x12, 0x00, 0x80})}), {0x12, 0x34, 0x80, 0x00}},
      {"8-bit unsigned WAV", Wav({Fmt(1, 1, 8000, 8), Data({0x80, 0x00, 0xff})}), {0x00, 0x80, 0x7f}},
      {"16-bit AIFF", Aiff({Comm(1, 16, 8000), Ssnd(0, {0x12, 0x34})}), {0x12, 0x34}},
      {"8-bit %SND", Snd(eightBit, {0x80, 0x01}), {0x80, 0x01}},
  };
  for (const LoadCase& c : cases) {
    size_t total = 0;
    SoundImage image = SoundLoadImage(c.source.data(), static_cast<uint32_t>(c.source.size()), &total);
    // The ranges below depend on this length, so a mismatch has to end the test.
    ASSERT_EQ(image.length, 48 + c.samples.size()) << c.what;
    EXPECT_EQ(total, image.length);
    Parsed parsed = Parse(c.source);
    EXPECT_EQ(Bytes(image.data.get(), image.data.get() + 48), parsed.header) << c.what;
    EXPECT_EQ(Bytes(image.data.get() + 48, image.data.get() + image.length), c.samples) << c.what;
  }
  Bytes broken = Wav({Fmt(3, 1, 8000, 32), Data(Samples(8))});
  EXPECT_EQ(RaisedCode([&] { SoundLoadImage(broken.data(), static_cast<uint32_t>(broken.size())); }), ErrDataFormat);
}

}  // namespace
}  // namespace tandrel
