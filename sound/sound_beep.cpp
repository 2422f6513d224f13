#include "sound/sound_beep.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "sound/sound_devices.h"
#include "sound/sound_format.h"
#include "sound/sound_output.h"

namespace tandrel {

namespace {

constexpr uint32_t BeepRate = 22050;
constexpr uint32_t BeepFrames = BeepRate * 120 / 1000;  // 120 ms
constexpr uint32_t BeepTone = 880;                        // Hz
constexpr uint32_t BeepFadeFrames = BeepRate * 8 / 1000;  // soft edges, no clicks

// 8-bit signed samples of the tone at half scale, made once.
const int8_t* BeepSamples() {
  static int8_t samples[BeepFrames];
  static bool made = false;
  if (!made) {
    for (uint32_t i = 0; i < BeepFrames; ++i) {
      double edge = std::min<uint32_t>(i, BeepFrames - 1 - i);
      double envelope = edge < BeepFadeFrames ? edge / BeepFadeFrames : 1.0;
      double phase = 2 * std::numbers::pi * BeepTone * i / BeepRate;
      samples[i] = static_cast<int8_t>(std::lround(64 * envelope * std::sin(phase)));
    }
    made = true;
  }
  return samples;
}

void CloseWhenPlayed(void*, SoundOutput* output, uint32_t event) {
  if (event == EventSoundBlockDone) SoundCloseOutput(output);
}

}  // namespace

void SoundBeep() {
  SoundOutput* output = nullptr;
  try {
    output = SoundOpenOutput(CloseWhenPlayed, nullptr, SoundDefaultDevice, 1, BeepRate, 8, 0, 0);
    SoundBuffer block = SoundAllocateBlock(BeepFrames);
    std::memcpy(block.data.get(), BeepSamples(), BeepFrames);
    if (SoundQueue(output, std::move(block)) != 0) SoundCloseOutput(output);
  } catch (const SError&) {
    SoundCloseOutput(output);
  }
}

}  // namespace tandrel
