#include "sound/sound_beep.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "base/error.h"
#include "sound/sound_file.h"
#include "sound/sound_play_image.h"

namespace tandrel {

namespace {

constexpr uint32_t BeepRate = 22050;
constexpr uint32_t BeepFrames = BeepRate * 120 / 1000;  // 120 ms
constexpr uint32_t BeepTone = 880;                        // Hz
constexpr uint32_t BeepFadeFrames = BeepRate * 8 / 1000;  // soft edges, no clicks

using BeepImageBytes = std::array<uint8_t, SoundHeaderFixedLength + BeepFrames>;

// The tone as a %SND image of 8-bit signed samples at half scale, made on first use.
const BeepImageBytes& BeepImage() {
  static const BeepImageBytes image = [] {
    BeepImageBytes bytes{};
    SoundWriteHeader(bytes.data(), 1, 8, BeepRate, BeepFrames);
    for (uint32_t i = 0; i < BeepFrames; ++i) {
      double edge = std::min<uint32_t>(i, BeepFrames - 1 - i);
      double envelope = edge < BeepFadeFrames ? edge / BeepFadeFrames : 1.0;
      double phase = 2 * std::numbers::pi * BeepTone * i / BeepRate;
      int8_t sample = static_cast<int8_t>(std::lround(64 * envelope * std::sin(phase)));
      bytes[SoundHeaderFixedLength + i] = static_cast<uint8_t>(sample);
    }
    return bytes;
  }();
  return image;
}

}  // namespace

void SoundBeep() {
  try {
    SoundPlayImage(BeepImage().data(), BeepImage().size(), 0);
  } catch (const SError&) {
    // No output, no beep.
  }
}

}  // namespace tandrel
