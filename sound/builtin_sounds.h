// The three sounds the program carries inside itself: the ring sounds "Telephone" and
// "Cowbell" and the chat sound, each a SoundImage (mono, 8-bit, 48-byte header) held
// in the program's read-only data.
#pragma once

#include <cstdint>
#include <span>

namespace tandrel {

// The ring sound setting uses 1 and 2 ("None" is 0 and has no sound).
enum BuiltinSound : uint32_t {
  BuiltinSoundTelephone = 1,
  BuiltinSoundCowbell = 2,
  BuiltinSoundChat = 3,
};

// The whole %SND image of a built-in sound; anything else raises ErrInvalidValue.
std::span<const uint8_t> BuiltinSoundImage(uint32_t sound);

}  // namespace tandrel
