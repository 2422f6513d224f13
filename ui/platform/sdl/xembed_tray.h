// The tray icon as an XEmbed client of the X tray (the _NET_SYSTEM_TRAY_S selection's
// owner), on a connection of its own: a small window the tray embeds, the program's
// image drawn in it, and a one-item menu ("Exit Tandrel") for the right button.
#pragma once

#include "ui/platform/tray.h"

namespace tandrel {

// Null without a screen or without a tray on it.
std::unique_ptr<TrayIcon> XEmbedTrayCreate(const std::string& tooltip, const TrayImage& image,
                                           const TrayCallbacks& callbacks);

}  // namespace tandrel
