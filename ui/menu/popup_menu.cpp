/*
 * Keeps a menu's items, selection and title, and tells the open window when its items change.
 * Operations taking a menu pointer first look it up in the live set that constructor and
 * destructor maintain; DestroyMenu instead returns quietly for an unlisted menu. Item changes end
 * in ItemsChanged, which does nothing while the menu is closed. Selection changes made by a caller
 * go through SetSelection, whose callback runs last because it may change or destroy the menu.
 */
#include "ui/menu/popup_menu.h"

#include "base/error.h"
#include "ui/menu/menu_window.h"

namespace tandrel {

namespace {

PopupMenu& Checked(PopupMenu* menu) { return LiveMenus().Checked(menu); }

MenuItem& ItemAt(PopupMenu& menu, size_t index) {
  if (index >= menu.items.size()) RaiseError(ErrOutOfRange);
  return menu.items[index];
}

// Cuts by bytes: a 300-byte text keeps its first 255. Windows-1252 has one byte per character, so
// no character is split.
std::string CutText(std::string_view text) { return std::string(text.substr(0, MenuTextMax)); }

void ItemsChanged(PopupMenu& menu) {
  if (menu.window) MenuWindowItemsChanged(*menu.window);
}

// The index is stored for every style; only selection menus report it. It is stored before the
// call, so the callback sees the new selection, and selecting the same index again from inside it
// ends at the first test.
void SetSelection(PopupMenu& menu, int32_t index) {
  if (menu.selected == index) return;
  menu.selected = index;
  if ((menu.style & PopupStyleSelection) && menu.selectionChanged) {
    MenuSelectionCallback callback = menu.selectionChanged;  // it may replace itself
    callback(menu);
  }
}

}  // namespace

LiveSet<PopupMenu>& LiveMenus() {
  // Never destroyed (see LiveSet).
  static LiveSet<PopupMenu>& menus = *new LiveSet<PopupMenu>;
  return menus;
}

PopupMenu::PopupMenu() { LiveMenus().Insert(this); }

PopupMenu::~PopupMenu() { LiveMenus().Erase(this); }

MenuOwner CreateMenu(MenuChoiceHandler handler, uint32_t style) {
  MenuOwner menu(new PopupMenu);
  menu->handler = std::move(handler);
  menu->style = style;
  return menu;
}

// A nested call for the same menu, made while its window goes, stops at the Contains test, so the
// menu is deleted once.
void DestroyMenu(PopupMenu* menu) {
  if (!LiveMenus().Contains(menu)) return;
  // Unlisted first: a handler called while the window goes finds the menu gone.
  LiveMenus().Erase(menu);
  // Closed before the delete, while the items and the handler still exist.
  menu->window.reset();
  delete menu;
}

void AddMenuItem(PopupMenu* menu, uint32_t command, std::string_view text, uint16_t textStyle, uint32_t flags,
                 uint32_t value, uint16_t shortcut) {
  PopupMenu& m = Checked(menu);
  InsertMenuItem(&m, m.items.size(),
                 MenuItem{command, value, flags & MenuFlagMask, shortcut, textStyle, CutText(text)});
}

void InsertMenuItem(PopupMenu* menu, size_t index, MenuItem item) {
  PopupMenu& m = Checked(menu);
  item.flags &= MenuFlagMask;
  if (item.text.size() > MenuTextMax) item.text.resize(MenuTextMax);
  // With item 2 selected, an insertion at 2 moves the selection to 3, while one at 3 leaves it at
  // 2.
  index = std::min(index, m.items.size());
  m.items.insert(m.items.begin() + static_cast<ptrdiff_t>(index), std::move(item));
  // The same item stays selected; no callback, since it did not change.
  if (m.selected >= 0 && index <= size_t(m.selected)) ++m.selected;
  ItemsChanged(m);
}

void AddMenuSeparator(PopupMenu* menu) { AddMenuItem(menu, 0, {}, 0, MenuFlagSeparator | MenuFlagDisabled); }

void RemoveAllMenuItems(PopupMenu* menu) {
  PopupMenu& m = Checked(menu);
  m.items.clear();
  ItemsChanged(m);
  SetSelection(m, -1);
}

size_t MenuItemCount(PopupMenu* menu) { return Checked(menu).items.size(); }

// The reference points into the item vector: adding or removing items can invalidate it.
const MenuItem& GetMenuItem(PopupMenu* menu, size_t index) { return ItemAt(Checked(menu), index); }

MenuText MenuItemText(PopupMenu* menu, size_t index) {
  const MenuItem& item = GetMenuItem(menu, index);
  return {item.text, item.textStyle};
}

uint32_t MenuItemValue(PopupMenu* menu, size_t index) { return GetMenuItem(menu, index).value; }

bool MenuItemEnabled(PopupMenu* menu, size_t index) { return !(GetMenuItem(menu, index).flags & MenuFlagDisabled); }

void SetMenuItemEnabled(PopupMenu* menu, size_t index, bool enabled) {
  PopupMenu& m = Checked(menu);
  MenuItem& item = ItemAt(m, index);
  if (item.IsSeparator()) return;  // a separator is never enabled
  uint32_t flags = enabled ? item.flags & ~MenuFlagDisabled : item.flags | MenuFlagDisabled;
  if (flags == item.flags) return;
  item.flags = flags;
  ItemsChanged(m);
}

int32_t FindMenuItemByText(PopupMenu* menu, std::string_view text, uint16_t style) {
  PopupMenu& m = Checked(menu);
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i].textStyle == style && m.items[i].text == text) return static_cast<int32_t>(i);
  return -1;
}

// The first match wins. Separators from AddMenuSeparator have value 0, so a search for 0 can
// return one.
int32_t FindMenuItemByValue(PopupMenu* menu, uint32_t value) {
  PopupMenu& m = Checked(menu);
  for (size_t i = 0; i < m.items.size(); ++i)
    if (m.items[i].value == value) return static_cast<int32_t>(i);
  return -1;
}

bool SelectMenuItem(PopupMenu* menu, int32_t index) {
  PopupMenu& m = Checked(menu);
  if (index < 0 || size_t(index) >= m.items.size()) index = -1;
  if (index == m.selected) return false;
  SetSelection(m, index);
  return true;
}

int32_t SelectedMenuItem(PopupMenu* menu) { return Checked(menu).selected; }

MenuText MenuCurrentText(PopupMenu* menu) {
  PopupMenu& m = Checked(menu);
  // The bound is tested too, since the items can be cleared before the selection is.
  if ((m.style & PopupStyleSelection) && m.selected >= 0 && size_t(m.selected) < m.items.size())
    return {m.items[m.selected].text, m.items[m.selected].textStyle};
  return {m.title, m.titleStyle};
}

void SetMenuTitle(PopupMenu* menu, std::string_view text, uint16_t style) {
  PopupMenu& m = Checked(menu);
  m.title = CutText(text);
  m.titleStyle = style;
}

void SetMenuSelectionCallback(PopupMenu* menu, MenuSelectionCallback callback) {
  Checked(menu).selectionChanged = std::move(callback);
}

void ToggleMenuCheck(PopupMenu* menu, size_t index) {
  PopupMenu& m = Checked(menu);
  ItemAt(m, index).flags ^= MenuFlagChecked;
  ItemsChanged(m);
}

// unique_ptr clears its pointer before destroying the window, so MenuIsOpen is already false
// during the teardown. Closing a closed menu does nothing.
void CloseMenu(PopupMenu* menu) { Checked(menu).window.reset(); }

bool MenuIsOpen(PopupMenu* menu) { return Checked(menu).window != nullptr; }

}  // namespace tandrel
