// Renders the settings window and the name dialog on the in-memory screen to PNG
// files, frames included, to look at them as users see them:
// render-settings <folder>. The settings window is drawn twice: as it opens, and
// with its Ring Sound menu open over it.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/name_dialog.h"
#include "app/settings_window.h"
#include "ui/look/appearance_look.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/services/interface_services.h"
#include "ui/view/key_codes.h"
#include "ui/view/view_owner.h"
#include "ui/window/platform_window.h"
#include "tools/support/window_png.h"

using namespace tandrel;

namespace {

// The part of the screen a rectangle covers, every shown window painted in its
// stacking order over a plain desktop.
bool SaveScreenPart(const MemoryScreen& screen, const Rect& part, const std::string& path) {
  const int32_t width = RectWidth(part), height = RectHeight(part);
  std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0x5A6270);
  for (BackendWindowId id : screen.Stacking()) {
    const MemoryScreen::MemoryWindow* w = screen.Find(id);
    if (!w || !w->shown) continue;
    for (int32_t y = std::max(w->rect.top, part.top); y < std::min(w->rect.bottom, part.bottom); ++y)
      for (int32_t x = std::max(w->rect.left, part.left); x < std::min(w->rect.right, part.right); ++x)
        pixels[size_t(y - part.top) * size_t(width) + size_t(x - part.left)] =
            screen.PixelAt(id, x - w->rect.left, y - w->rect.top);
  }
  std::vector<uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (uint32_t c : pixels) {
    rgb.push_back(static_cast<uint8_t>(c >> 16));
    rgb.push_back(static_cast<uint8_t>(c >> 8));
    rgb.push_back(static_cast<uint8_t>(c));
  }
  return WritePngRgb(rgb, width, height, path);
}

Rect Grown(const Rect& r, int32_t by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: render-settings <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  MemoryScreen screen;
  StartWindowLayer(screen);
  InstallAppearanceLook();
  InstallInterfaceServices();
  int failures = 0;
  {
    Application app;
    app.settings.name = PString::From("Alice Example");
    app.settings.tkon = true;
    app.settings.tkeyCode = KeyA + ('t' - 'a');
    app.settings.tkeyModifiers = ModShift;
    app.settings.arec = true;
    OpenSettingsWindow(app);
    screen.Settle();
    SettingsWindow* settings = OpenSettings(app);
    const Rect frame = settings->platform->windowRect;
    failures += !SaveScreenPart(screen, Grown(frame, 12), folder + "/settings-window.png");

    // The Ring Sound menu, opened by a click on its button.
    Point origin = settings->name->owner->GetScreenOrigin();
    const Rect ring = RectOffset(settings->ring->frame, origin.x, origin.y);
    screen.Click({ring.left + 20, (ring.top + ring.bottom) / 2});
    failures += !SaveScreenPart(screen, Grown(frame, 12), folder + "/settings-ring-menu.png");
    screen.KeyDown(KeyEscape, 27);
    app.windows.settings.reset();

    app.settings.name = PString::From("unnamed");
    ShowNameDialog(app);
    screen.Settle();
    NameDialog* dialog = OpenNameDialog(app);
    failures += !SaveScreenPart(screen, Grown(dialog->platform->windowRect, 12), folder + "/name-dialog.png");
    app.windows.nameDialog.reset();
  }
  StopWindowLayer();
  return failures ? 1 : 0;
}
