#include "ui/menu/window_menu.h"

#include "ui/menu/popup_menu.h"
#include "ui/window/window_life.h"

namespace tandrel {

namespace {

// The open window menu as the window keeps it: freeing it closes it.
class OpenPopupWindowMenu final : public OpenWindowMenu {
 public:
  explicit OpenPopupWindowMenu(MenuOwner menu) : menu_(std::move(menu)) {}

 private:
  MenuOwner menu_;
};

std::unique_ptr<OpenWindowMenu> OpenWindowMenuAt(Window& window, const WindowMenuItems& items, Point screen) {
  Window* target = &window;
  MenuOwner menu = CreateMenu(
      [target](const ViewNotice& notice) {
        // The window frees its menu here: destroying the menu from its own handler.
        if (LiveWindows().Contains(target)) WindowMenuChoice(*target, notice);
      },
      0);
  for (const WindowMenuItem& item : items.items) {
    if (item.separator)
      AddMenuSeparator(menu.get());
    else
      AddMenuItem(menu.get(), item.command, item.text, 0, item.enabled ? 0u : uint32_t{MenuFlagDisabled});
  }
  MouseEvent event;
  event.x = screen.x;
  event.y = screen.y;
  event.button = 1;
  OpenMenu(menu.get(), &event);
  return std::make_unique<OpenPopupWindowMenu>(std::move(menu));
}

}  // namespace

void InstallWindowMenus() { SetWindowMenuOpener(&OpenWindowMenuAt); }

}  // namespace tandrel
