// IMA ADPCM, 4 bits per sample, as the program sends voice and sounds between calls:
// 16-bit big-endian mono samples in, one code per nibble out with the earlier sample
// in the high nibble, and every packet coded from a reset state.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

struct AdpcmState {
  int32_t predictor = 0;  // the last reconstructed sample, -32768..32767
  int32_t index = 0;      // position in the step-size table, 0..88
};

void AdpcmReset(AdpcmState& state);

// Codes pcmBytes / 2 samples (a trailing odd byte is ignored) into out and returns
// the bytes written, AdpcmEncodedSize(pcmBytes / 2). out may be pcm itself: each
// byte is written only after the two samples it codes have been read. An odd count
// ends in a byte whose low nibble is 0.
size_t AdpcmEncode(AdpcmState& state, const uint8_t* pcm, size_t pcmBytes, uint8_t* out);

// Decodes 2 x inBytes samples into out (big-endian) and returns 4 x inBytes.
size_t AdpcmDecode(AdpcmState& state, const uint8_t* in, size_t inBytes, uint8_t* out);

constexpr size_t AdpcmEncodedSize(size_t samples) { return (samples + 1) / 2; }
constexpr size_t AdpcmDecodedSize(size_t codedBytes) { return codedBytes * 4; }

}  // namespace tandrel
