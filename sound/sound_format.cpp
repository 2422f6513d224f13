/*
 * Rounds the allocation but not the length: 4097 bytes reserve 8192, and a wrapped sum raises
 * ErrMemFull.
 */
#include "sound/sound_format.h"

#include "base/error.h"

namespace tandrel {

SoundBuffer SoundAllocateBlock(size_t length) {
  if (length == 0) RaiseError(ErrInvalidValue);
  size_t rounded = (length + 4095) & ~size_t{4095};
  if (rounded < length) RaiseError(ErrMemFull);
  return SoundBuffer{MemBlockAllocate(rounded), length};
}

}  // namespace tandrel
