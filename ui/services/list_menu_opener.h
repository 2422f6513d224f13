// Lists' context menus shown as real pop-up menus: the items the list's owner filled
// (disabled ones greyed, separators as lines) open at the pointer; the chosen item's
// index, or -1 for a dismissal, goes back to the list, and the menu is then destroyed.
#pragma once

#include <memory>

#include "ui/draw/geometry.h"
#include "ui/text/list_context_menu.h"

namespace tandrel {

struct PopupMenu;

// For SetContextMenuOpener. One context menu is open at a time: opening another
// first dismisses the one that is open.
void OpenListContextMenu(std::unique_ptr<ContextMenu> menu, Point screen, ContextMenuDone done);

// The open context menu, or null; for tests.
PopupMenu* OpenContextPopup();
// Destroys the open context menu without an answer (the services are removed).
void DropListContextMenu();

}  // namespace tandrel
