// The tray icon as a StatusNotifierItem on the session bus, with its menu as a
// com.canonical.dbusmenu object, registered with the desktop's watcher.
#pragma once

#include "ui/platform/tray.h"

namespace tandrel {

// Null when there is no session bus or no watcher on it.
std::unique_ptr<TrayIcon> StatusNotifierTrayCreate(const std::string& tooltip, const TrayImage& image,
                                                   const TrayCallbacks& callbacks);

// The names the item and its menu answer on.
constexpr const char* StatusNotifierItemPath = "/StatusNotifierItem";
constexpr const char* StatusNotifierMenuPath = "/MenuBar";
constexpr int TrayMenuExitId = 1;

}  // namespace tandrel
