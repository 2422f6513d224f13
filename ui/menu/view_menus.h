// How controls and lists open a menu: under their frame (pop-up buttons) or at the
// pointer (context menus), from the mouse event a view received in its owner's
// coordinates; and a choice handler that sends the choice up from the view as the
// view's own notice, so that it reaches the window's command handler.
#pragma once

#include <cstdint>

#include "ui/draw/geometry.h"
#include "ui/menu/popup_menu.h"
#include "ui/view/view.h"

namespace tandrel {

// The view's frame, and an event it received, in screen coordinates.
Rect ViewFrameOnScreen(const View& view);
MouseEvent MouseEventOnScreen(const View& view, const MouseEvent& event);

// Opens the menu beside the view's frame (by default below it, left edges aligned).
void OpenMenuUnderView(PopupMenu* menu, const View& view, const MouseEvent& event,
                       uint32_t placement = MenuBelowLeft);
// Opens the menu with its top-left corner at the event's point.
void OpenMenuAtPointer(PopupMenu* menu, const View& view, const MouseEvent& event);

// A handler that closes the menu and sends a choice from the view: the item's
// command, the kind (kind 1 unless another is given), the item index, the modifiers
// and the item's value, as NotifyOwner does. A dismissal only closes the menu. A view
// that is gone sends nothing.
MenuChoiceHandler SendMenuChoiceFrom(View* view, uint32_t kind = NoticeAction);

}  // namespace tandrel
