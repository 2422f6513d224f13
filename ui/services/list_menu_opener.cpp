#include "ui/services/list_menu_opener.h"

#include "ui/menu/popup_menu.h"

namespace tandrel {

namespace {

struct OpenContext {
  MenuOwner menu;
  ContextMenuDone done;
};

// The one open context menu; its choice handler takes it out before answering.
std::unique_ptr<OpenContext>& Current() {
  static std::unique_ptr<OpenContext> current;
  return current;
}

void Finish(PopupMenu* menu, int32_t item) {
  std::unique_ptr<OpenContext>& current = Current();
  if (!current || current->menu.get() != menu) return;
  std::unique_ptr<OpenContext> finished = std::move(current);
  ContextMenuDone done = std::move(finished->done);
  // Destroyed from inside its own handler: the menu window goes once its event is done.
  finished.reset();
  if (done) done(item);
}

}  // namespace

void OpenListContextMenu(std::unique_ptr<ContextMenu> items, Point screen, ContextMenuDone done) {
  if (Current()) Finish(Current()->menu.get(), -1);
  auto open = std::make_unique<OpenContext>();
  open->done = std::move(done);
  open->menu = CreateMenu(
      [](const ViewNotice& notice) {
        Finish(static_cast<PopupMenu*>(notice.view), notice.kind == NoticeMenuDismissed ? -1 : notice.argument);
      },
      0);
  PopupMenu* menu = open->menu.get();
  if (items) {
    for (const ContextMenuItem& item : items->items) {
      if (item.separator)
        AddMenuSeparator(menu);
      else
        AddMenuItem(menu, item.command, item.text, 0, item.enabled ? 0u : uint32_t{MenuFlagDisabled});
    }
  }
  Current() = std::move(open);
  MouseEvent event;
  event.x = screen.x;
  event.y = screen.y;
  event.button = 2;
  try {
    OpenMenu(menu, &event);
  } catch (...) {
    Current().reset();
    throw;
  }
}

PopupMenu* OpenContextPopup() { return Current() ? Current()->menu.get() : nullptr; }

void DropListContextMenu() { Current().reset(); }

}  // namespace tandrel
