/*
 * Maps a sound number to a view of its image without copying; the bytes have static storage, so
 * the view stays valid and needs no freeing.
 */
#include "sound/builtin_sounds.h"

#include "base/error.h"
#include "sound/builtin_sounds_data.h"

namespace tandrel {

std::span<const uint8_t> BuiltinSoundImage(uint32_t sound) {
  switch (sound) {
    case BuiltinSoundTelephone:
      return {TelephoneSoundImage, TelephoneSoundImageLength};
    case BuiltinSoundCowbell:
      return {CowbellSoundImage, CowbellSoundImageLength};
    case BuiltinSoundChat:
      return {ChatSoundImage, ChatSoundImageLength};
    default:
      RaiseError(ErrInvalidValue);
  }
}

}  // namespace tandrel
