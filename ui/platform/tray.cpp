/*
 * Chooses the tray to use, turning to the XEmbed icon when the StatusNotifier one yields null, and
 * paints the built-in image.
 */
#include "ui/platform/tray.h"

#include "ui/platform/sdl/xembed_tray.h"
#include "ui/platform/status_notifier_tray.h"

namespace tandrel {

TrayImage TrayDefaultImage(uint32_t size) {
  TrayImage image;
  image.width = image.height = size;
  image.argb.assign(size_t(size) * size, 0);
  // A disc in the program's blue, its rim smoothed over one pixel.
  const double centre = (size - 1) / 2.0, radius = size / 2.0 - 1;
  for (uint32_t y = 0; y < size; ++y)
    for (uint32_t x = 0; x < size; ++x) {
      const double dx = x - centre, dy = y - centre;
      // Coverage falls from 1 to 0 across the rim and becomes the alpha. At size 16 (centre 7.5,
      // radius 7), pixel (1,7) lies 6.52 from the centre: cover 0.98, alpha 250.
      double cover = radius + 0.5 - __builtin_sqrt(dx * dx + dy * dy);
      cover = cover < 0 ? 0 : cover > 1 ? 1 : cover;
      image.argb[size_t(y) * size + x] = static_cast<uint32_t>(cover * 255 + 0.5) << 24 | 0x336699;
    }
  return image;
}

std::unique_ptr<TrayIcon> TrayIconCreate(const std::string& tooltip, const TrayImage& image,
                                         const TrayCallbacks& callbacks) {
  if (auto tray = StatusNotifierTrayCreate(tooltip, image, callbacks)) return tray;
  return XEmbedTrayCreate(tooltip, image, callbacks);
}

}  // namespace tandrel
