/*
 * Gives controls their menus through a replaceable maker function and implements the default,
 * ListedMenu, which keeps items, selection and an open flag and draws nothing. Choose and Dismiss
 * take the user's part: each builds a notice and passes it to the choice handler.
 */
#include "ui/controls/control_menu.h"

namespace tandrel {

namespace {

ControlMenuOwner MakeListedMenu(ControlMenu::ChoiceHandler handler, uint32_t style) {
  return std::make_unique<ListedMenu>(std::move(handler), style);
}

ControlMenuMaker currentMaker = &MakeListedMenu;

}  // namespace

void SetControlMenuMaker(ControlMenuMaker maker) { currentMaker = maker ? maker : &MakeListedMenu; }

ControlMenuOwner MakeControlMenu(ControlMenu::ChoiceHandler handler, uint32_t style) {
  return currentMaker(std::move(handler), style);
}

void ListedMenu::AddItem(const ControlMenuItem& item) {
  items_.push_back(item);
  // The cut is made on the stored copy, so the caller's item stays whole.
  if (items_.back().text.size() > 255) items_.back().text.resize(255);
}

void ListedMenu::AddSeparator() {
  ControlMenuItem separator;
  separator.flags = MenuItemSeparator | MenuItemDisabled;
  items_.push_back(separator);
}

void ListedMenu::RemoveAllItems() {
  items_.clear();
  // The old index would point at nothing, or later at a different item.
  selected_ = -1;
}

bool ListedMenu::SelectItem(int32_t index) {
  // Any index outside the list means no selection: 5 among 3 items becomes -1, and returns false
  // if nothing was selected before.
  if (index < 0 || static_cast<size_t>(index) >= items_.size()) index = -1;
  if (index == selected_) return false;
  selected_ = index;
  return true;
}

void ListedMenu::Open(const MouseEvent& event, const Rect* anchor) {
  open_ = true;
  // Without an anchor, an empty rectangle at the event's point is recorded.
  anchor_ = anchor ? *anchor : Rect{event.x, event.y, event.x, event.y};
}

bool ListedMenu::Choose(size_t index, uint32_t modifiers) {
  if (index >= items_.size() || (items_[index].flags & (MenuItemSeparator | MenuItemDisabled))) return false;
  if (style_ & MenuStyleSelection) selected_ = static_cast<int32_t>(index);
  if (style_ & MenuStyleCheck) items_[index].flags ^= MenuItemChecked;
  ViewNotice notice;
  notice.view = this;
  notice.command = items_[index].command;
  notice.kind = NoticeAction;
  notice.argument = static_cast<int32_t>(index);
  notice.modifiers = modifiers;
  notice.argument2 = static_cast<int32_t>(items_[index].value);
  // The handler may close or destroy this menu: nothing of it is touched afterwards.
  ChoiceHandler handler = handler_;
  if (handler) handler(notice);
  return true;
}

void ListedMenu::Dismiss() {
  open_ = false;
  ViewNotice notice;
  notice.view = this;
  notice.kind = NoticeMenuDismissed;
  notice.argument = -1;
  // Copied as in Choose, because the handler may destroy this menu while it runs.
  ChoiceHandler handler = handler_;
  if (handler) handler(notice);
}

}  // namespace tandrel
