// The program's emblem (icon 91 in the built-in colours) for the window system: the
// windows' icons and the tray's. The same images as the desktop's icons.
#pragma once

#include <cstdint>

#include "ui/platform/tray.h"

namespace tandrel {

// The emblem of size x size pixels: one of the made sizes (16, 22, 24, 32, 48, 64) as
// it is, a size in between averaged down from the next larger one, a larger size
// the largest made; empty for 0.
TrayImage EmblemImage(uint32_t size);

}  // namespace tandrel
