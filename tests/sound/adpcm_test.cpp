/*
 * Checks the ADPCM codec, which turns each 16-bit sample into a 4-bit code, against a plain model
 * kept in the test. ModelEncode and ModelDecode handle one sample at a time, and their All
 * versions pack and unpack two codes to a byte. Encode and Decode wrap the real calls and catch a
 * write just past the result. An AdpcmState carries over from sample to sample, so encoder and
 * decoder must start from equal states and take the codes in order. The packet calls tested last
 * start from a reset state each time.
 */
#include "sound/adpcm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "base/error.h"
#include "sound/adpcm_packet.h"
#include "sound_test_tools.h"
#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;
using sound_test::FromBigEndian;
using sound_test::Noise;
using sound_test::Square;
using sound_test::ToBigEndian;

// The published algorithm written out plainly, one decision after another, as the
// model that the table-driven codec must match code for code.
constexpr std::array<int, 89> Steps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The index moves by the size of the code alone: the sign bit, 8, picks the second half, which
// repeats the first. Codes of size 0 to 3 lower the step slowly, and 4 to 7 raise it fast.
constexpr std::array<int, 16> Adjust = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

// The three low bits tell whether the difference holds a whole step, then half a step, then a
// quarter step in what remains. From reset, a sample of 1000 meets step 7 and sets all three: code
// 7, delta 0 + 7 + 3 + 1 = 11, predictor 11, index 8.
int ModelEncode(AdpcmState& state, int sample) {
  int step = Steps[state.index];
  int diff = sample - state.predictor;
  int sign = 0;
  if (diff < 0) {
    sign = 8;
    diff = -diff;
  }
  int code = 0;
  // An eighth of a step is added for every code, as in the decoder. The parts are shifted and
  // summed one by one because the rounding must be the same on both sides: step 7 gives 3 and 1,
  // not 3.5 and 1.75.
  int delta = step >> 3;
  if (diff >= step) {
    code |= 4;
    diff -= step;
    delta += step;
  }
  if (diff >= step >> 1) {
    code |= 2;
    diff -= step >> 1;
    delta += step >> 1;
  }
  if (diff >= step >> 2) {
    code |= 1;
    delta += step >> 2;
  }
  // The predictor moves by the coded delta and not to the true sample, because the decoder knows
  // only the code. This keeps both sides in the same state.
  state.predictor = std::clamp(sign ? state.predictor - delta : state.predictor + delta, -32768, 32767);
  state.index = std::clamp(state.index + Adjust[code | sign], 0, 88);
  return code | sign;
}

int ModelDecode(AdpcmState& state, int code) {
  // The step is read before the index moves, since the code was made with the old step.
  int step = Steps[state.index];
  state.index = std::clamp(state.index + Adjust[code], 0, 88);
  int delta = step >> 3;
  if (code & 4) delta += step;
  if (code & 2) delta += step >> 1;
  if (code & 1) delta += step >> 2;
  state.predictor = std::clamp(code & 8 ? state.predictor - delta : state.predictor + delta, -32768, 32767);
  return state.predictor;
}

std::vector<uint8_t> ModelEncodeAll(AdpcmState& state, const std::vector<int16_t>& samples) {
  // The buffer must start as zeros because the codes are joined in with or; with an odd count the
  // last low nibble then stays 0.
  std::vector<uint8_t> out((samples.size() + 1) / 2, 0);
  for (size_t i = 0; i < samples.size(); ++i) {
    int code = ModelEncode(state, samples[i]);
    out[i / 2] |= static_cast<uint8_t>(i % 2 ? code : code << 4);
  }
  return out;
}

std::vector<int16_t> ModelDecodeAll(AdpcmState& state, const std::vector<uint8_t>& coded) {
  std::vector<int16_t> samples;
  // A byte always yields two samples, so the pad nibble of an odd count comes out as one extra
  // sample.
  for (uint8_t byte : coded) {
    samples.push_back(static_cast<int16_t>(ModelDecode(state, byte >> 4)));
    samples.push_back(static_cast<int16_t>(ModelDecode(state, byte & 15)));
  }
  return samples;
}

std::vector<uint8_t> Encode(AdpcmState& state, const std::vector<uint8_t>& pcm) {
  // One byte more than needed is set to 0xee and must survive the call. An odd last PCM byte drops
  // out in the division by 2.
  std::vector<uint8_t> out(AdpcmEncodedSize(pcm.size() / 2) + 1, 0xee);
  size_t written = AdpcmEncode(state, pcm.data(), pcm.size(), out.data());
  EXPECT_EQ(written, AdpcmEncodedSize(pcm.size() / 2));
  EXPECT_EQ(out[written], 0xee) << "wrote past its result";
  out.resize(written);
  return out;
}

std::vector<uint8_t> Decode(AdpcmState& state, const std::vector<uint8_t>& coded) {
  std::vector<uint8_t> out(AdpcmDecodedSize(coded.size()) + 1, 0xee);
  size_t written = AdpcmDecode(state, coded.data(), coded.size(), out.data());
  EXPECT_EQ(written, coded.size() * 4);
  EXPECT_EQ(out[written], 0xee) << "wrote past its result";
  out.resize(written);
  return out;
}

TEST(Adpcm, KnownCodesFromResetState) {
  // 7 against step 7 and predictor 0 is exactly one step: code 4, predictor 7, index
  // 2. Then -100 against step 9: 4 + 2 + 1 with the sign, predictor 7 - 16 = -9.
  AdpcmState state;
  std::vector<uint8_t> coded = Encode(state, ToBigEndian({7, -100}));
  EXPECT_EQ(coded, std::vector<uint8_t>({0x4f}));
  EXPECT_EQ(state.predictor, -9);
  EXPECT_EQ(state.index, 10);

  AdpcmState decoder;
  // The second sample comes back as 0xfff7, which is -9: the decoder arrives at the encoder's
  // predictor, not at the input of -100.
  EXPECT_EQ(Decode(decoder, coded), std::vector<uint8_t>({0x00, 0x07, 0xff, 0xf7}));
  EXPECT_EQ(decoder.predictor, -9);
  EXPECT_EQ(decoder.index, 10);
}

TEST(Adpcm, ResetClearsState) {
  AdpcmState state{1234, 56};
  AdpcmReset(state);
  EXPECT_EQ(state.predictor, 0);
  EXPECT_EQ(state.index, 0);
}

TEST(Adpcm, MatchesModelOnRandomBlocksAndStates) {
  // Random lengths (odd ones too), random starting states, and signals from quiet to
  // clipped, continuing the state from block to block as a caller would.
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    size_t count = random() % 700;
    int amplitude = 1 << (random() % 16);
    std::vector<int16_t> samples(count);
    int walk = 0;
    for (int16_t& sample : samples) {
      walk = std::clamp(walk + static_cast<int>(random() % (2 * amplitude + 1)) - amplitude, -32768, 32767);
      sample = static_cast<int16_t>(round % 3 == 0 ? static_cast<int16_t>(random()) : walk);
    }
    // The start covers the whole valid range, predictor -32768 to 32767 and index 0 to 88. Model
    // and codec get copies of it for encoding and again for decoding.
    AdpcmState start{static_cast<int32_t>(random() % 65536) - 32768, static_cast<int32_t>(random() % 89)};
    AdpcmState model = start;
    AdpcmState codec = start;
    std::vector<uint8_t> expected = ModelEncodeAll(model, samples);
    ASSERT_EQ(Encode(codec, ToBigEndian(samples)), expected) << "round " << round;
    EXPECT_EQ(codec.predictor, model.predictor);
    EXPECT_EQ(codec.index, model.index);

    AdpcmState modelDecoder = start;
    AdpcmState decoder = start;
    ASSERT_EQ(FromBigEndian(Decode(decoder, expected)), ModelDecodeAll(modelDecoder, expected)) << "round " << round;
    EXPECT_EQ(decoder.predictor, modelDecoder.predictor);
    EXPECT_EQ(decoder.index, modelDecoder.index);
  }
}

TEST(Adpcm, EmptyAndOddInputs) {
  AdpcmState state;
  uint8_t untouched[4] = {0xee, 0xee, 0xee, 0xee};
  uint8_t one = 0x55;
  EXPECT_EQ(AdpcmEncode(state, &one, 0, untouched), 0u);
  EXPECT_EQ(AdpcmEncode(state, &one, 1, untouched), 0u);  // half a sample is ignored
  EXPECT_EQ(AdpcmDecode(state, &one, 0, untouched), 0u);
  EXPECT_EQ(untouched[0], 0xee);
  EXPECT_EQ(state.predictor, 0);
  EXPECT_EQ(state.index, 0);

  // A trailing odd byte never changes the result.
  std::vector<uint8_t> pcm = ToBigEndian(Noise(6));
  AdpcmState even;
  std::vector<uint8_t> withoutByte = Encode(even, pcm);
  pcm.push_back(0x7f);
  AdpcmState odd;
  EXPECT_EQ(Encode(odd, pcm), withoutByte);
  EXPECT_EQ(odd.predictor, even.predictor);
}

TEST(Adpcm, OddSampleCountEndsInZeroNibble) {
  std::vector<int16_t> samples = {1000, -2000, 3000};
  AdpcmState state;
  std::vector<uint8_t> coded = Encode(state, ToBigEndian(samples));
  ASSERT_EQ(coded.size(), 2u);
  EXPECT_EQ(coded[1] & 0x0f, 0);
  AdpcmState model;
  EXPECT_EQ(coded[1] >> 4, (ModelEncodeAll(model, samples)[1] >> 4));

  // Decoding yields one sample more: the zero code adds step >> 3.
  AdpcmState decoder;
  std::vector<int16_t> decoded = FromBigEndian(Decode(decoder, coded));
  ASSERT_EQ(decoded.size(), 4u);
  // This state replays the three real codes, so its index is the one with which the pad nibble is
  // decoded. The codes are 7, 15 and 7, the samples 11, -19 and 44, and the index ends at 24 with
  // step 73; the pad adds 73 >> 3 = 9 and gives 53.
  AdpcmState stepState;
  ModelDecodeAll(stepState, {coded[0]});
  ModelDecode(stepState, coded[1] >> 4);
  EXPECT_EQ(decoded[3], decoded[2] + (Steps[stepState.index] >> 3));
}

TEST(Adpcm, InPlaceEqualsSeparateBuffer) {
  for (size_t count : {0u, 1u, 2u, 3u, 4u, 5u, 1001u, 11025u}) {
    std::vector<uint8_t> pcm = ToBigEndian(Noise(count, static_cast<uint32_t>(count)));
    AdpcmState separate;
    std::vector<uint8_t> expected = Encode(separate, pcm);
    AdpcmState inPlace;
    // The output can share the buffer because it falls behind the input: the coded byte at i is
    // made from the PCM bytes at 4i to 4i + 3, which must be read before it is written.
    size_t written = AdpcmEncode(inPlace, pcm.data(), pcm.size(), pcm.data());
    pcm.resize(written);
    EXPECT_EQ(pcm, expected) << count << " samples";
    EXPECT_EQ(inPlace.predictor, separate.predictor);
  }
}

TEST(Adpcm, FullScaleSquareClampsWithoutWrapping) {
  // One sample per call, so the state is seen after every sample.
  std::vector<int16_t> square = Square(2000, 40);
  AdpcmState state;
  bool top = false, bottom = false;
  for (int16_t sample : square) {
    std::vector<uint8_t> pcm = ToBigEndian({sample});
    // One sample fills just the high nibble, and the pad does not advance the state, so one byte
    // is room enough and the state stays that of an unbroken run.
    uint8_t code = 0;
    AdpcmEncode(state, pcm.data(), pcm.size(), &code);
    ASSERT_GE(state.index, 0);
    ASSERT_LE(state.index, 88);
    top |= state.predictor == 32767;
    bottom |= state.predictor == -32768;
  }
  EXPECT_TRUE(top);
  EXPECT_TRUE(bottom);

  AdpcmState encoder;
  std::vector<uint8_t> coded = Encode(encoder, ToBigEndian(square));
  AdpcmState decoder;
  std::vector<int16_t> decoded = FromBigEndian(Decode(decoder, coded));
  EXPECT_EQ(*std::max_element(decoded.begin(), decoded.end()), 32767);
  EXPECT_EQ(*std::min_element(decoded.begin(), decoded.end()), -32768);
  for (size_t i = 0; i + 1 < decoded.size(); ++i) {
    // A wrap would show as a jump of more than the largest step against the input.
    ASSERT_LT(std::abs(decoded[i] - decoded[i + 1]), 61000) << "at " << i;
  }
}

TEST(Adpcm, SamplesAreBigEndian) {
  // 12 34 is +4660: a held value settles there, not at 0x3412 = 13330.
  std::vector<uint8_t> pcm;
  // 400 samples leave time for the step to grow until the predictor reaches the value and then to
  // shrink again, so only a small error remains.
  for (int i = 0; i < 400; ++i) pcm.insert(pcm.end(), {0x12, 0x34});
  AdpcmState encoder;
  std::vector<uint8_t> coded = Encode(encoder, pcm);
  AdpcmState decoder;
  std::vector<int16_t> decoded = FromBigEndian(Decode(decoder, coded));
  EXPECT_NEAR(decoded.back(), 4660, 8);
}

TEST(AdpcmPacket, EveryPacketStartsFromReset) {
  std::vector<uint8_t> pcm = ToBigEndian(Noise(300));
  std::vector<uint8_t> first(150), second(150);
  ASSERT_EQ(AdpcmEncodePacket(pcm.data(), pcm.size(), first.data(), first.size()), 150u);
  ASSERT_EQ(AdpcmEncodePacket(pcm.data(), pcm.size(), second.data(), second.size()), 150u);
  EXPECT_EQ(first, second);

  SoundBuffer once = AdpcmDecodePacket(first.data(), first.size());
  SoundBuffer again = AdpcmDecodePacket(first.data(), first.size());
  ASSERT_EQ(once.length, 600u);
  EXPECT_TRUE(std::equal(once.data.get(), once.data.get() + 600, again.data.get()));
  AdpcmState fresh;
  EXPECT_EQ(std::vector<uint8_t>(once.data.get(), once.data.get() + 600), Decode(fresh, first));
}

TEST(AdpcmPacket, RoomIsCheckedBeforeCoding) {
  std::vector<uint8_t> pcm = ToBigEndian(Noise(301));  // 151 coded bytes
  // This is one byte short of the 151 needed; the unchanged buffer shows that the check comes
  // before the first write.
  std::vector<uint8_t> out(150, 0xee);
  EXPECT_EQ(RaisedCode([&] { AdpcmEncodePacket(pcm.data(), pcm.size(), out.data(), out.size()); }), ErrOutOfRange);
  EXPECT_EQ(out, std::vector<uint8_t>(150, 0xee));

  // In place: the PCM buffer is its own output.
  std::vector<uint8_t> separate(151);
  AdpcmEncodePacket(pcm.data(), pcm.size(), separate.data(), separate.size());
  size_t written = AdpcmEncodePacket(pcm.data(), pcm.size(), pcm.data(), pcm.size());
  // Only the first 151 bytes are compared, because the rest of pcm is not part of the result.
  EXPECT_TRUE(std::equal(separate.begin(), separate.end(), pcm.begin()) && written == 151);
  EXPECT_EQ(AdpcmPieceBytes(11025), 22050u);
}

}  // namespace
}  // namespace tandrel
