/*
 * Supplies the default emblem image and tries StatusNotifier before XEmbed, passing on null if
 * both fail.
 */
#include "ui/platform/tray.h"

#include "ui/platform/emblem.h"
#include "ui/platform/sdl/xembed_tray.h"
#include "ui/platform/status_notifier_tray.h"

namespace tandrel {

TrayImage TrayDefaultImage(uint32_t size) {
  TrayImage image = EmblemImage(size);
  // Set here because AppendPixmaps offers every emblem size only when flagged.
  image.emblem = true;
  return image;
}

std::unique_ptr<TrayIcon> TrayIconCreate(const std::string& tooltip, const TrayImage& image,
                                         const TrayCallbacks& callbacks) {
  if (auto tray = StatusNotifierTrayCreate(tooltip, image, callbacks)) return tray;
  return XEmbedTrayCreate(tooltip, image, callbacks);
}

}  // namespace tandrel
