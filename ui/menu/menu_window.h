// The transient window of an open pop-up menu: thin frame, placed inside the work
// area, listed as transient so that a press anywhere else dismisses it. Its event
// function keeps the keys for the menu (no minimising by Alt-Escape, no shortcuts)
// and lets the menu be closed, even destroyed, from inside a choice handler that one
// of its own events called: the window then goes once that event is done.
#pragma once

#include <cstdint>

#include "ui/menu/menu_geometry.h"
#include "ui/menu/popup_menu.h"
#include "ui/view/window.h"

namespace tandrel {

class MenuView;

// Placement inside the work area, thin frame, transient, shown.
constexpr uint32_t MenuWindowStyle = 0x0A800090;

struct MenuWindow : Window {
  MenuView* view = nullptr;  // the root view
  int dispatching = 0;       // events of this window being handled right now
  MenuWindowOwner self;      // holds a closed window until its last event is done
};

// The menu view of an open menu, or null; for tests and the controls that show it.
MenuView* OpenMenuView(PopupMenu* menu);
void MenuWindowItemsChanged(MenuWindow& window);

}  // namespace tandrel
