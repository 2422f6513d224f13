// The items of a pop-up menu: adding and cutting texts, the selection and its
// callback, finding items, check marks, and the checks on the menu handle.
#include "ui/menu/popup_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/raised_code.h"

namespace tandrel {
namespace {

using testing::RaisedCode;

TEST(PopupMenu, ItemsKeepTheirFieldsAndLongTextsAreCut) {
  MenuOwner menu = CreateMenu(nullptr, 0);
  // The high byte lies above the 24 bits that are kept, so only the checked flag may survive.
  AddMenuItem(menu.get(), 700, "Latency", 101, MenuFlagChecked | 0xFF000000, 42, 'L');
  AddMenuSeparator(menu.get());
  AddMenuItem(menu.get(), 701, std::string(300, 'x'));
  ASSERT_EQ(MenuItemCount(menu.get()), 3u);
  const MenuItem& first = GetMenuItem(menu.get(), 0);
  EXPECT_EQ(first.command, 700u);
  EXPECT_EQ(first.flags, uint32_t{MenuFlagChecked});  // 24 bits only
  EXPECT_EQ(first.shortcut, 'L');
  EXPECT_EQ(MenuItemValue(menu.get(), 0), 42u);
  EXPECT_EQ(MenuItemText(menu.get(), 0).text, "Latency");
  EXPECT_EQ(MenuItemText(menu.get(), 0).style, 101);
  EXPECT_TRUE(GetMenuItem(menu.get(), 1).IsSeparator());
  // A separator counts as an item and takes an index, but is not enabled.
  EXPECT_FALSE(MenuItemEnabled(menu.get(), 1));
  EXPECT_EQ(MenuItemText(menu.get(), 2).text.size(), MenuTextMax);
  // Index 3 equals the count, the first one out of range.
  EXPECT_EQ(RaisedCode([&] { MenuItemValue(menu.get(), 3); }), ErrOutOfRange);
}

// Items 1 and 2 share a text and differ in style; items 0 and 2 share a value and differ in text.
// Each search must therefore look at the right fields.
TEST(PopupMenu, FindsByExactTextAndStyleAndByFirstValue) {
  MenuOwner menu = CreateMenu(nullptr, 0);
  AddMenuItem(menu.get(), 1, "8000", 0, 0, 8000);
  AddMenuItem(menu.get(), 2, "11025", 100, 0, 11025);
  AddMenuItem(menu.get(), 3, "11025", 0, 0, 8000);
  EXPECT_EQ(FindMenuItemByText(menu.get(), "11025", 0), 2);
  EXPECT_EQ(FindMenuItemByText(menu.get(), "11025", 100), 1);
  // The start of a text is no match; -1 means not found.
  EXPECT_EQ(FindMenuItemByText(menu.get(), "1102", 0), -1);
  EXPECT_EQ(FindMenuItemByValue(menu.get(), 8000), 0);
  // 1 is the first item's command, which a search by value must not look at.
  EXPECT_EQ(FindMenuItemByValue(menu.get(), 1), -1);
}

TEST(PopupMenu, SelectionMenuReportsChangesAndShowsTheSelectedText) {
  MenuOwner menu = CreateMenu(nullptr, PopupStyleSelection);
  int changes = 0;
  SetMenuSelectionCallback(menu.get(), [&](PopupMenu&) { ++changes; });
  SetMenuTitle(menu.get(), "Ring", 3);
  AddMenuItem(menu.get(), 1, "Bell");
  AddMenuItem(menu.get(), 2, "Chime", 100);
  // Until an item is selected the menu shows its title.
  EXPECT_EQ(MenuCurrentText(menu.get()).text, "Ring");
  // The result tells whether the selection changed. Selecting item 1 again returns false and does
  // not run the callback.
  EXPECT_TRUE(SelectMenuItem(menu.get(), 1));
  EXPECT_FALSE(SelectMenuItem(menu.get(), 1));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(MenuCurrentText(menu.get()).text, "Chime");
  EXPECT_EQ(MenuCurrentText(menu.get()).style, 100);

  // Inserting before the selected item keeps the same item selected.
  InsertMenuItem(menu.get(), 0, MenuItem{9, 0, 0, 0, 0, "First"});
  // The index moves from 1 to 2 with its item. That is no change of selection, so the callback
  // stays silent.
  EXPECT_EQ(SelectedMenuItem(menu.get()), 2);
  EXPECT_EQ(MenuCurrentText(menu.get()).text, "Chime");
  EXPECT_EQ(changes, 1);

  // Going from item 2 to none is a change too, the second one counted.
  EXPECT_TRUE(SelectMenuItem(menu.get(), 7));  // beyond the items: none
  EXPECT_EQ(SelectedMenuItem(menu.get()), -1);
  SelectMenuItem(menu.get(), 0);
  RemoveAllMenuItems(menu.get());
  EXPECT_EQ(SelectedMenuItem(menu.get()), -1);
  // The four changes are: item 1 selected, none, item 0 selected, and none again when the items
  // are removed.
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(MenuCurrentText(menu.get()).text, "Ring");
}

// Without the selection style SelectMenuItem still returns true for a change, but the title stays
// as the shown text and the callback is not run.
TEST(PopupMenu, PlainMenuKeepsTheTitleAndCallsNoSelectionCallback) {
  MenuOwner menu = CreateMenu(nullptr, 0);
  int changes = 0;
  SetMenuSelectionCallback(menu.get(), [&](PopupMenu&) { ++changes; });
  SetMenuTitle(menu.get(), "Copy", 0);
  AddMenuItem(menu.get(), 1, "Address");
  EXPECT_TRUE(SelectMenuItem(menu.get(), 0));
  EXPECT_EQ(MenuCurrentText(menu.get()).text, "Copy");
  EXPECT_EQ(changes, 0);
}

TEST(PopupMenu, ToggleCheckAndEnable) {
  MenuOwner menu = CreateMenu(nullptr, PopupStyleCheck);
  AddMenuItem(menu.get(), 1, "Mute");
  ToggleMenuCheck(menu.get(), 0);
  EXPECT_TRUE(GetMenuItem(menu.get(), 0).IsChecked());
  // A second toggle must bring back the unchecked state, not set the mark again.
  ToggleMenuCheck(menu.get(), 0);
  EXPECT_FALSE(GetMenuItem(menu.get(), 0).IsChecked());
  SetMenuItemEnabled(menu.get(), 0, false);
  EXPECT_FALSE(MenuItemEnabled(menu.get(), 0));
  SetMenuItemEnabled(menu.get(), 0, true);
  EXPECT_TRUE(GetMenuItem(menu.get(), 0).IsChoosable());
  // A separator stays disabled.
  AddMenuSeparator(menu.get());
  // The call on a separator raises nothing and has no effect.
  SetMenuItemEnabled(menu.get(), 1, true);
  EXPECT_FALSE(GetMenuItem(menu.get(), 1).IsChoosable());
}

TEST(PopupMenu, NullAndStaleMenusAreRefusedAndDestroyIgnoresThem) {
  EXPECT_EQ(RaisedCode([] { MenuItemCount(nullptr); }), ErrInvalidValue);
  // The temporary owner ends with this statement and destroys the menu, so the pointer may only be
  // handed to functions that check it and must not be followed here.
  PopupMenu* stale = CreateMenu(nullptr, 0).get();  // destroyed at once
  EXPECT_EQ(RaisedCode([&] { AddMenuItem(stale, 1, "x"); }), ErrInvalidObject);
  // Both arguments are bad, and the code is the one for the stale menu: the handle is judged
  // before the second argument. With a live menu below, the null second argument gives
  // ErrInvalidValue.
  EXPECT_EQ(RaisedCode([&] { OpenMenu(stale, nullptr); }), ErrInvalidObject);
  DestroyMenu(nullptr);
  // Unlike the other calls, destroying null or a menu already gone raises nothing.
  DestroyMenu(stale);
  MenuOwner menu = CreateMenu(nullptr, 0);
  EXPECT_EQ(RaisedCode([&] { OpenMenu(menu.get(), nullptr); }), ErrInvalidValue);
  // A refused opening must leave the menu closed.
  EXPECT_FALSE(MenuIsOpen(menu.get()));
}

}  // namespace
}  // namespace tandrel
