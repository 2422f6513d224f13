// The sample data of the built-in sounds, written by tools/make-builtin-sounds into
// builtin_sounds_data.cpp as complete %SND images.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tandrel {

extern const uint8_t TelephoneSoundImage[];
extern const size_t TelephoneSoundImageLength;
extern const uint8_t CowbellSoundImage[];
extern const size_t CowbellSoundImageLength;
extern const uint8_t ChatSoundImage[];
extern const size_t ChatSoundImageLength;

}  // namespace tandrel
