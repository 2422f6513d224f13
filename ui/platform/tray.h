// The program's icon in the desktop's tray: a StatusNotifierItem over D-Bus where a
// watcher exists, else an XEmbed icon in the X tray, else none. Its menu holds "Exit
// Tandrel"; activating the icon asks for the windows back. The caller wires both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tandrel {

enum class TrayKind { NoTray, StatusNotifier, XEmbed };

struct TrayCallbacks {
  void (*activate)(void* context) = nullptr;  // the icon was clicked: show the windows
  void (*exit)(void* context) = nullptr;      // "Exit Tandrel" was chosen
  void* context = nullptr;
};

// An icon image: ARGB words (0xAARRGGBB), rows top to bottom.
struct TrayImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> argb;
  // The program's emblem (TrayDefaultImage): a tray may show it in the size it draws
  // (XEmbed, by the icon window's size) or offer every size made (StatusNotifier).
  bool emblem = false;
};

// The built-in image, for when the program gives none: the program's emblem of the
// given size (EmblemImage).
TrayImage TrayDefaultImage(uint32_t size);

// One kind of tray icon, shown while the object lives.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  virtual TrayKind Kind() const = 0;
  // The connection to watch: when it is readable, and before every wait, Dispatch
  // handles what arrived and sends what is due.
  virtual int Fd() const = 0;
  virtual void Dispatch() = 0;
};

// The best tray the desktop has, or null when it has none (the program's windows then
// stay shown: nothing may hide them without a way back).
std::unique_ptr<TrayIcon> TrayIconCreate(const std::string& tooltip, const TrayImage& image,
                                         const TrayCallbacks& callbacks);

}  // namespace tandrel
