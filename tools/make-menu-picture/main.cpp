// Draws an open pop-up menu on the in-memory screen, as the user sees it: a window,
// the menu below a button with a checked item, a disabled item, a separator, a
// shortcut and the row under the pointer, and saves the part of the screen around it
// as a PNG (and the same enlarged three times) for looking at the menu's drawing.

#include <cstdio>
#include <string>
#include <vector>

#include "ui/draw/canvas.h"
#include "ui/menu/menu_geometry.h"
#include "ui/menu/menu_window.h"
#include "ui/menu/popup_menu.h"
#include "ui/platform/memory/memory_screen.h"
#include "ui/view/container_view.h"
#include "ui/view/key_codes.h"
#include "ui/window/window_life.h"
#include "tools/support/window_png.h"

namespace tandrel {

namespace {

bool SavePng(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, int32_t scale,
             const std::string& path) {
  std::vector<uint8_t> rgb;
  for (int32_t y = 0; y < height * scale; ++y)
    for (int32_t x = 0; x < width * scale; ++x) {
      uint32_t c = pixels[size_t(y / scale) * size_t(width) + size_t(x / scale)];
      rgb.push_back(static_cast<uint8_t>(c >> 16));
      rgb.push_back(static_cast<uint8_t>(c >> 8));
      rgb.push_back(static_cast<uint8_t>(c));
    }
  return WritePngRgb(rgb, width * scale, height * scale, path);
}

// The screen inside the rectangle, windows painted bottom first.
std::vector<uint32_t> Grab(const MemoryScreen& screen, const Rect& area) {
  // Whatever no shown window covers keeps this background colour.
  std::vector<uint32_t> pixels(size_t(RectWidth(area)) * size_t(RectHeight(area)), 0x00202428);
  for (BackendWindowId id : screen.Stacking()) {
    const MemoryScreen::MemoryWindow* w = screen.Find(id);
    if (!w || !w->shown) continue;
    // The loops cover only the overlap of window and area, which keeps the index inside pixels; a
    // window wholly outside gives empty loops. With area.left 60 and a window starting at 40, x
    // begins at 60, which is column 0 of the picture and column 20 of the window.
    for (int32_t y = std::max(area.top, w->rect.top); y < std::min(area.bottom, w->rect.bottom); ++y)
      for (int32_t x = std::max(area.left, w->rect.left); x < std::min(area.right, w->rect.right); ++x)
        pixels[size_t(y - area.top) * size_t(RectWidth(area)) + size_t(x - area.left)] =
            screen.PixelAt(id, x - w->rect.left, y - w->rect.top);
  }
  return pixels;
}

}  // namespace

int Run(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-menu-picture OUTPUT.png\n");
    return 2;
  }
  MemoryScreen screen;
  StartWindowLayer(screen);
  {
    // This block ends before StopWindowLayer, so the menu and window owners are destroyed while
    // the window layer is still running, the menu first because it was declared last.
    WindowOwner<> window = CreateWindow<>({40, 40, 360, 300}, WindowCloseBox | 0x10, "Settings");
    CreateView<ContainerView>(window.get(), {0, 0, 320, 260}, OptionVisible);
    MenuOwner menu = CreateMenu(nullptr, PopupStyleSelection);
    AddMenuItem(menu.get(), 1, "8000 Hz", 0, 0, 8000);
    AddMenuItem(menu.get(), 2, "11025 Hz", 0, MenuFlagChecked, 11025);
    AddMenuItem(menu.get(), 3, "22050 Hz", 0, 0, 22050);
    AddMenuItem(menu.get(), 4, "44100 Hz", 0, MenuFlagDisabled, 44100);
    AddMenuSeparator(menu.get());
    AddMenuItem(menu.get(), 5, "Test Sound", 0, 0, 0, 'T');
    // The shortcut here is a key code, which the flag marks; the item above passes the plain
    // character 'T' without it.
    AddMenuItem(menu.get(), 6, "Preferences", 0, MenuFlagShortcutKeyCode, 0, KeyF1 + 1);
    Rect content = PlatformGetFrame(window->platform);
    // No button view exists: the menu gets just this 120 by 20 rectangle and a press inside it,
    // both derived from the content frame's position.
    Rect anchor{content.left + 20, content.top + 20, content.left + 140, content.top + 40};
    MouseEvent press;
    press.x = anchor.left + 10;
    press.y = anchor.top + 10;
    press.button = 1;
    OpenMenu(menu.get(), &press, &anchor);
    screen.Settle();
    Rect menuContent = PlatformGetFrame(menu->window->platform);
    // Two row heights plus 8 pixels aims at the third item, "22050 Hz", which is neither checked
    // nor disabled, so the highlight is seen on a plain row.
    screen.MoveTo({menuContent.left + 30, menuContent.top + 2 * MenuRowHeight + 8});
    screen.Settle();
    // The area runs from just outside the window's content to just past the menu, so parts of the
    // window further right or below are cut off.
    Rect area{content.left - 20, content.top - 30, menu->window->platform->windowRect.right + 40,
              menu->window->platform->windowRect.bottom + 30};
    std::vector<uint32_t> pixels = Grab(screen, area);
    std::string path = argv[1];
    // "menu.png" becomes "menu-x3.png"; a path without a dot is kept whole and gets the suffix.
    std::string large = path.substr(0, path.rfind('.')) + "-x3.png";
    if (!SavePng(pixels, RectWidth(area), RectHeight(area), 1, path) ||
        !SavePng(pixels, RectWidth(area), RectHeight(area), 3, large)) {
      std::fprintf(stderr, "make-menu-picture: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  StopWindowLayer();
  return 0;
}

}  // namespace tandrel

int main(int argc, char** argv) { return tandrel::Run(argc, argv); }
