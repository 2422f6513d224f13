#include "sound/adpcm.h"

#include <algorithm>
#include <array>

#include "base/byte_order.h"

namespace tandrel {
namespace {

constexpr std::array<int32_t, 89> StepSizes = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The index change for a code's magnitude (bits 0-2); the sign bit does not matter.
constexpr std::array<int32_t, 8> IndexAdjust = {-1, -1, -1, -1, 2, 4, 6, 8};

constexpr int32_t MaxIndex = 88;

int32_t ClampSample(int32_t value) { return std::clamp(value, -32768, 32767); }
int32_t ClampIndex(int32_t value) { return std::clamp(value, 0, MaxIndex); }

// The encoder walks a table of transitions instead of indexes: the entry for
// (position, magnitude) holds the quantiser thresholds of the position that follows
// and where that position's own entries begin. The next sample's thresholds are thus
// one load away from the code just found, which keeps the index off the critical path.
struct alignas(32) EncoderEntry {  // one entry never straddles a cache line
  int32_t step;
  int32_t half;
  int32_t quarter;
  int32_t eighth;
  uint32_t row;    // first entry of this position: position x 8
  uint32_t index;  // this position
};

constexpr std::array<EncoderEntry, 89 * 8> MakeEncoderEntries() {
  std::array<EncoderEntry, 89 * 8> entries{};
  for (int32_t i = 0; i <= MaxIndex; ++i) {
    for (int32_t m = 0; m < 8; ++m) {
      int32_t next = std::clamp(i + IndexAdjust[m], 0, MaxIndex);
      int32_t step = StepSizes[next];
      entries[i * 8 + m] = {step,     step >> 1, step >> 2, step >> 3, static_cast<uint32_t>(next * 8),
                            static_cast<uint32_t>(next)};
    }
  }
  return entries;
}

constexpr std::array<EncoderEntry, 89 * 8> EncoderEntries = MakeEncoderEntries();

// An entry that describes position index itself, whichever magnitude led there.
const EncoderEntry* EncoderEntryFor(int32_t index) {
  // Magnitude 0 lowers the position by one, so the entry of (index + 1, 0) describes
  // index; position 0 is also reached from (0, 0), and 88 from (88, 4) onwards.
  if (index == 0) return &EncoderEntries[0];
  if (index == MaxIndex) return &EncoderEntries[MaxIndex * 8 + 7];
  return &EncoderEntries[(index + 1) * 8];
}

// The decoder's view: for every position and 4-bit code, the signed change of the
// predictor. The index update stays arithmetic, which is shorter than a load.
constexpr std::array<std::array<int32_t, 16>, 89> MakeDecoderDeltas() {
  std::array<std::array<int32_t, 16>, 89> deltas{};
  for (int32_t i = 0; i <= MaxIndex; ++i) {
    int32_t step = StepSizes[i];
    for (int32_t code = 0; code < 16; ++code) {
      int32_t delta = step >> 3;
      if (code & 4) delta += step;
      if (code & 2) delta += step >> 1;
      if (code & 1) delta += step >> 2;
      deltas[i][code] = (code & 8) ? -delta : delta;
    }
  }
  return deltas;
}

constexpr std::array<std::array<int32_t, 16>, 89> DecoderDeltas = MakeDecoderDeltas();

constexpr std::array<int32_t, 16> MakeDecoderIndexAdjust() {
  std::array<int32_t, 16> adjust{};
  for (int32_t code = 0; code < 16; ++code) adjust[code] = IndexAdjust[code & 7];
  return adjust;
}

constexpr std::array<int32_t, 16> DecoderIndexAdjust = MakeDecoderIndexAdjust();

// Saturates to 16 bits: a value that does not survive the round trip through int16
// is replaced by the limit on its side.
inline int32_t SaturateSample(int32_t value) {
  int32_t limit = (value >> 31) ^ 0x7fff;
  return static_cast<int16_t>(value) == value ? value : limit;
}

// Codes one sample. The quantiser subtracts step, step/2 and step/4 from |diff|
// where they fit; what is left (rest) gives the new predictor directly:
// predictor + sign x (step/8 + subtracted) = sample + sign x (step/8 - rest).
// Every decision is a conditional move, so noise costs no mispredicted branches.
inline uint32_t EncodeSample(int32_t sample, int32_t& predictor, const EncoderEntry*& entry) {
  const EncoderEntry& e = *entry;
  int32_t diff = sample - predictor;
  bool negative = diff < 0;
  int32_t rest = negative ? -diff : diff;
  uint32_t bit2 = rest >= e.step;
  rest = bit2 ? rest - e.step : rest;
  uint32_t bit1 = rest >= e.half;
  rest = bit1 ? rest - e.half : rest;
  uint32_t bit0 = rest >= e.quarter;
  rest = bit0 ? rest - e.quarter : rest;
  uint32_t magnitude = (bit2 << 2) | (bit1 << 1) | bit0;
  int32_t up = sample + e.eighth;    // sample + (step/8 - rest) when positive
  int32_t down = sample - e.eighth;  // sample - (step/8 - rest) when negative
  predictor = SaturateSample(negative ? down + rest : up - rest);
  entry = &EncoderEntries[e.row + magnitude];
  return magnitude | (negative ? 8u : 0u);
}

inline int32_t DecodeCode(uint32_t code, int32_t& predictor, int32_t& index) {
  int32_t delta = DecoderDeltas[index][code];
  index = ClampIndex(index + DecoderIndexAdjust[code]);
  predictor = ClampSample(predictor + delta);
  return predictor;
}

}  // namespace

void AdpcmReset(AdpcmState& state) {
  state.predictor = 0;
  state.index = 0;
}

size_t AdpcmEncode(AdpcmState& state, const uint8_t* pcm, size_t pcmBytes, uint8_t* out) {
  size_t samples = pcmBytes / 2;
  size_t pairs = samples / 2;
  // A state is kept in range by the codec; clamping here keeps a damaged one from
  // reading outside the tables.
  int32_t predictor = ClampSample(state.predictor);
  const EncoderEntry* entry = EncoderEntryFor(ClampIndex(state.index));
  // out may be pcm: byte k is written after bytes 4k..4k+3 have been read, and no
  // later read looks below 4k + 4.
  for (size_t k = 0; k < pairs; ++k) {
    int32_t first = ReadS16BE(pcm + 4 * k);
    int32_t second = ReadS16BE(pcm + 4 * k + 2);
    uint32_t high = EncodeSample(first, predictor, entry);
    uint32_t low = EncodeSample(second, predictor, entry);
    out[k] = static_cast<uint8_t>((high << 4) | low);
  }
  if (samples & 1) {
    uint32_t high = EncodeSample(ReadS16BE(pcm + 4 * pairs), predictor, entry);
    out[pairs] = static_cast<uint8_t>(high << 4);
  }
  state.predictor = predictor;
  state.index = static_cast<int32_t>(entry->index);
  return AdpcmEncodedSize(samples);
}

size_t AdpcmDecode(AdpcmState& state, const uint8_t* in, size_t inBytes, uint8_t* out) {
  int32_t predictor = ClampSample(state.predictor);
  int32_t index = ClampIndex(state.index);
  for (size_t k = 0; k < inBytes; ++k) {
    uint32_t byte = in[k];
    WriteU16BE(out + 4 * k, static_cast<uint16_t>(DecodeCode(byte >> 4, predictor, index)));
    WriteU16BE(out + 4 * k + 2, static_cast<uint16_t>(DecodeCode(byte & 15, predictor, index)));
  }
  state.predictor = predictor;
  state.index = index;
  return AdpcmDecodedSize(inBytes);
}

}  // namespace tandrel
