#include "ui/platform/key_state.h"

namespace tandrel {

bool PlatformKeyIsDown(uint16_t, uint32_t* modifiers) {
  // No display is open by this layer yet, so no key can be seen held.
  if (modifiers) *modifiers = 0;
  return false;
}

}  // namespace tandrel
