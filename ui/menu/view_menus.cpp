/*
 * Moves a view's frame and mouse event from its owner's coordinates to the screen by adding the
 * owner's origin, then passes them to OpenMenu. SendMenuChoiceFrom covers the way back, from the
 * menu's choice to the view's owner.
 */
#include "ui/menu/view_menus.h"

#include "base/error.h"
#include "ui/view/view_owner.h"

namespace tandrel {

namespace {

// A view without an owner has no place on the screen, so opening a menu from it raises an error.
Point OwnerOrigin(const View& view) {
  if (!view.owner) RaiseError(ErrInvalidValue);
  return view.owner->GetScreenOrigin();
}

}  // namespace

Rect ViewFrameOnScreen(const View& view) {
  Point origin = OwnerOrigin(view);
  return RectOffset(view.frame, origin.x, origin.y);
}

MouseEvent MouseEventOnScreen(const View& view, const MouseEvent& event) {
  Point origin = OwnerOrigin(view);
  return event.Moved(origin.x, origin.y);
}

void OpenMenuUnderView(PopupMenu* menu, const View& view, const MouseEvent& event, uint32_t placement) {
  MouseEvent screen = MouseEventOnScreen(view, event);
  Rect anchor = ViewFrameOnScreen(view);
  OpenMenu(menu, &screen, &anchor, placement);
}

void OpenMenuAtPointer(PopupMenu* menu, const View& view, const MouseEvent& event) {
  MouseEvent screen = MouseEventOnScreen(view, event);
  OpenMenu(menu, &screen, nullptr, MenuBelowLeft);
}

MenuChoiceHandler SendMenuChoiceFrom(View* view, uint32_t kind) {
  return [view, kind](const ViewNotice& notice) {
    auto* menu = static_cast<PopupMenu*>(notice.view);
    if (LiveMenus().Contains(menu)) CloseMenu(menu);
    // The view is looked up only after the menu is closed, and its pointer is not followed before
    // that, so the handler may outlive the view.
    if (notice.kind == NoticeMenuDismissed || !LiveViews().Contains(view)) return;
    NotifyOwner(view, notice.command, kind, notice.argument, notice.modifiers, notice.argument2, notice.argument3);
  };
}

}  // namespace tandrel
