// make-builtin-sounds OUTPUT.cpp
//
// Synthesises the program's three built-in sounds and writes them as %SND images
// (mono, 8-bit signed, 48-byte header) into a C++ source file, which is checked in as
// sound/builtin_sounds_data.cpp. Nothing comes from outside: every sample is computed
// here, so the data is ours to license with the program.
//
//   "Telephone"  11025 Hz, 11618 bytes: a two-tone bell ring, two bursts
//   "Cowbell"    11025 Hz, 15988 bytes: two strikes of a metallic cowbell
//   chat sound   22050 Hz,  3460 bytes: a soft rising blip
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "sound/byte_order.h"
#include "sound/sound_file.h"

namespace tandrel {
namespace {

constexpr double Pi = std::numbers::pi;

// A raised-cosine ramp from 0 to 1 over [0, length).
double Ramp(double t, double length) {
  if (t <= 0) return 0;
  if (t >= length) return 1;
  return 0.5 - 0.5 * std::cos(Pi * t / length);
}

// A burst that fades in and out over fade seconds at each end.
double Gate(double t, double start, double end, double fade) {
  if (t < start || t >= end) return 0;
  return Ramp(t - start, fade) * Ramp(end - t, fade);
}

// A square wave of the given frequency built from its odd harmonics below the
// Nyquist frequency, so that it does not alias at low rates. Peak about 1.
double SoftSquare(double t, double frequency, double rate) {
  double sum = 0;
  for (int harmonic = 1; harmonic * frequency < rate / 2; harmonic += 2) {
    sum += std::sin(2 * Pi * harmonic * frequency * t) / harmonic;
  }
  return sum * 4 / Pi * 0.85;
}

// An old telephone bell: 440 and 480 Hz together, struck 20 times a second, in two
// bursts of 0.4 s with 0.2 s between them.
std::vector<double> Telephone(uint32_t rate, size_t count) {
  std::vector<double> samples(count);
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    double tone = 0.5 * std::sin(2 * Pi * 440 * t) + 0.5 * std::sin(2 * Pi * 480 * t);
    double strike = 0.65 + 0.35 * std::cos(2 * Pi * 20 * t);
    double envelope = Gate(t, 0.0, 0.4, 0.012) + Gate(t, 0.6, 1.0, 0.012);
    samples[i] = 0.8 * tone * strike * envelope;
  }
  return samples;
}

// One strike of the cowbell: two detuned square waves, softened, with a sharp click
// of attack that settles into a ringing decay.
double CowbellStrike(double t, double rate) {
  if (t < 0) return 0;
  double tone = 0.55 * SoftSquare(t, 562, rate) + 0.45 * SoftSquare(t, 845, rate);
  double envelope = Ramp(t, 0.002) * (0.6 * std::exp(-t / 0.03) + 0.4 * std::exp(-t / 0.16));
  return tone * envelope;
}

std::vector<double> Cowbell(uint32_t rate, size_t count) {
  std::vector<double> samples(count);
  double length = static_cast<double>(count) / rate;
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    double value = CowbellStrike(t, rate) + CowbellStrike(t - 0.55, rate);
    samples[i] = 0.75 * value * Ramp(length - t, 0.05);
  }
  return samples;
}

// A short sine that glides from 660 to 990 Hz under a smooth bell-shaped envelope.
std::vector<double> ChatBlip(uint32_t rate, size_t count) {
  std::vector<double> samples(count);
  double length = static_cast<double>(count) / rate;
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    double t = static_cast<double>(i) / rate;
    double frequency = 660 + 330 * (t / length);
    phase += 2 * Pi * frequency / rate;
    double envelope = std::sin(Pi * t / length);
    samples[i] = 0.45 * std::sin(phase) * envelope * envelope;
  }
  return samples;
}

// A %SND image with a 48-byte header and the samples as 8-bit signed values.
std::vector<uint8_t> MakeImage(const std::vector<double>& samples, uint32_t rate) {
  uint32_t count = static_cast<uint32_t>(samples.size());
  std::vector<uint8_t> image(SoundHeaderFixedLength + count, 0);
  uint8_t* header = image.data();
  WriteU32BE(header + SoundHeaderMagicAt, SoundHeaderMagic);
  WriteU16BE(header + SoundHeaderVersionAt, 1);
  header[SoundHeaderChannelsAt] = 1;
  header[SoundHeaderBitsAt] = 8;
  WriteU32BE(header + SoundHeaderRateAt, rate);
  WriteU32BE(header + SoundHeaderSampleCountAt, count);
  WriteU32BE(header + SoundHeaderDataLengthAt, count);
  WriteU16BE(header + SoundHeaderLengthAt, SoundHeaderFixedLength);
  for (uint32_t i = 0; i < count; ++i) {
    long value = std::lround(samples[i] * 127);
    image[SoundHeaderFixedLength + i] = static_cast<uint8_t>(static_cast<int8_t>(std::clamp(value, -128L, 127L)));
  }
  return image;
}

void WriteArray(FILE* file, const char* name, const std::vector<uint8_t>& bytes) {
  std::fprintf(file, "\nconst uint8_t %s[] = {", name);
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::fprintf(file, "%s0x%02x,", i % 16 == 0 ? "\n    " : " ", bytes[i]);
  }
  std::fprintf(file, "\n};\nconst size_t %sLength = sizeof %s;\n", name, name);
}

}  // namespace
}  // namespace tandrel

int main(int argc, char** argv) {
  using namespace tandrel;
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-builtin-sounds OUTPUT.cpp\n");
    return 2;
  }
  FILE* file = std::fopen(argv[1], "w");
  if (!file) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(file,
               "// The built-in sounds as %%SND images: mono, 8-bit signed samples, 48-byte headers.\n"
               "// Generated by tools/make-builtin-sounds, which synthesises every sample; do not edit.\n"
               "#include \"sound/builtin_sounds_data.h\"\n\nnamespace tandrel {\n");
  WriteArray(file, "TelephoneSoundImage", MakeImage(Telephone(11025, 11618), 11025));
  WriteArray(file, "CowbellSoundImage", MakeImage(Cowbell(11025, 15988), 11025));
  WriteArray(file, "ChatSoundImage", MakeImage(ChatBlip(22050, 3460), 22050));
  std::fprintf(file, "\n}  // namespace tandrel\n");
  if (std::fclose(file) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
