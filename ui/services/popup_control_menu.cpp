#include "ui/services/popup_control_menu.h"

#include "base/error.h"

namespace tandrel {

PopupControlMenu::PopupControlMenu(ChoiceHandler handler, uint32_t style) : handler_(std::move(handler)) {
  menu_ = CreateMenu(
      [this](const ViewNotice& notice) {
        // The control sees its own menu as the sender. Its handler may destroy this
        // adapter and the menu with it, so the copy runs and nothing here is touched after.
        ViewNotice forwarded = notice;
        forwarded.view = this;
        ChoiceHandler handler = handler_;
        if (handler) handler(forwarded);
      },
      style);
  // A selection menu marks its chosen item, so the open menu shows what is in use.
  SetMenuSelectionCallback(menu_.get(), [](PopupMenu& menu) {
    for (size_t i = 0; i < menu.items.size(); ++i) {
      MenuItem& item = menu.items[i];
      if (item.IsSeparator()) continue;
      if (int32_t(i) == menu.selected)
        item.flags |= MenuFlagChecked;
      else
        item.flags &= ~MenuFlagChecked;
    }
  });
}

void PopupControlMenu::AddItem(const ControlMenuItem& item) {
  AddMenuItem(menu_.get(), item.command, item.text, item.textStyle, item.flags & MenuFlagMask, item.value);
  items_.push_back(item);
  if (items_.back().text.size() > MenuTextMax) items_.back().text.resize(MenuTextMax);
}

void PopupControlMenu::AddSeparator() {
  AddMenuSeparator(menu_.get());
  ControlMenuItem separator;
  separator.flags = MenuItemSeparator | MenuItemDisabled;
  items_.push_back(separator);
}

void PopupControlMenu::RemoveAllItems() {
  RemoveAllMenuItems(menu_.get());
  items_.clear();
}

size_t PopupControlMenu::ItemCount() const { return items_.size(); }

const ControlMenuItem& PopupControlMenu::Item(size_t index) const {
  if (index >= items_.size()) RaiseError(ErrOutOfRange);
  items_[index].flags = GetMenuItem(menu_.get(), index).flags;
  return items_[index];
}

int32_t PopupControlMenu::SelectedItem() const { return SelectedMenuItem(menu_.get()); }

bool PopupControlMenu::SelectItem(int32_t index) { return SelectMenuItem(menu_.get(), index); }

void PopupControlMenu::Open(const MouseEvent& event, const Rect* anchor) {
  OpenMenu(menu_.get(), &event, anchor, MenuBelowLeft);
}

void PopupControlMenu::Close() { CloseMenu(menu_.get()); }

bool PopupControlMenu::IsOpen() const { return MenuIsOpen(menu_.get()); }

ControlMenuOwner MakePopupControlMenu(ControlMenu::ChoiceHandler handler, uint32_t style) {
  return std::make_unique<PopupControlMenu>(std::move(handler), style);
}

}  // namespace tandrel
