#include "ui/platform/sdl/x11_window_icon.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

#include "ui/platform/emblem_data.h"

namespace tandrel {

void X11SetWindowIcon(Display* display, unsigned long window) {
  if (!display || !window) return;
  // Width, height, then the ARGB rows, for each size; format 32 items are longs to Xlib.
  std::vector<unsigned long> items;
  for (const EmblemBitmap& bitmap : EmblemBitmaps) {
    items.push_back(bitmap.size);
    items.push_back(bitmap.size);
    items.insert(items.end(), bitmap.argb, bitmap.argb + size_t(bitmap.size) * bitmap.size);
  }
  XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), static_cast<int>(items.size()));
}

}  // namespace tandrel
