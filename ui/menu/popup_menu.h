// A pop-up menu: the list of items its owner keeps (texts, commands, values, check
// marks, the selected item of a selection menu, a title), and, while it is open, the
// transient window that shows it (menu_window.h). A choice or a dismissal reaches the
// choice handler as a ViewNotice: word 1 the menu, word 3 the item's command, word 4
// kind 1 (10 for a dismissal), word 5 the item index (-1), word 6 the modifiers,
// word 7 the item's value.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/draw/geometry.h"
#include "ui/view/view_events.h"
#include "ui/view/view_notice.h"
#include "ui/window/window_life.h"

namespace tandrel {

// Item flags (24 bits).
enum : uint32_t {
  MenuFlagShortcutAlt = 0x00002,
  MenuFlagShortcutShift = 0x00008,
  MenuFlagShortcutKeyCode = 0x04000,  // the shortcut is a KeyCode, not a character
  MenuFlagSeparator = 0x10000,
  MenuFlagChecked = 0x20000,
  MenuFlagDisabled = 0x40000,
  MenuFlagMask = 0xFFFFFF,
};

// Menu styles.
enum : uint32_t {
  PopupStyleSelection = 0x2,  // choosing an item selects it; its text is the menu's text
  PopupStyleCheck = 0x4,      // choosing an item toggles its check mark
};

// Where the menu goes beside its anchor rectangle (l, t, r, b).
enum MenuPlacement : uint32_t {
  MenuLeftOfTop = 1,      // left of l, top at t
  MenuLeftOfBottom = 2,   // left of l, bottom at b
  MenuAboveLeft = 3,      // at l, bottom at t
  MenuAboveRight = 4,     // right edge at r, bottom at t
  MenuRightOfTop = 5,     // at r, top at t
  MenuRightOfBottom = 6,  // at r, bottom at b
  MenuBelowLeft = 7,      // at l, top at b (also every unknown number)
  MenuBelowRight = 8,     // right edge at r, top at b
};

constexpr size_t MenuTextMax = 255;

struct MenuItem {
  uint32_t command = 0;
  uint32_t value = 0;
  uint32_t flags = 0;
  uint16_t shortcut = 0;   // shown at the right of the row; 0 for none
  uint16_t textStyle = 0;  // a font id
  std::string text;        // Windows-1252, at most MenuTextMax bytes

  bool IsSeparator() const { return flags & MenuFlagSeparator; }
  bool IsChecked() const { return flags & MenuFlagChecked; }
  // Can be highlighted and chosen.
  bool IsChoosable() const { return !(flags & (MenuFlagSeparator | MenuFlagDisabled)); }
};

struct MenuText {
  std::string_view text;
  uint16_t style = 0;
};

struct PopupMenu;
struct MenuWindow;

using MenuChoiceHandler = std::function<void(const ViewNotice& notice)>;
using MenuSelectionCallback = std::function<void(PopupMenu& menu)>;

struct MenuWindowDestroyer {
  void operator()(MenuWindow* window) const;
};
using MenuWindowOwner = std::unique_ptr<MenuWindow, MenuWindowDestroyer>;

struct PopupMenu {
  PopupMenu();
  ~PopupMenu();
  PopupMenu(const PopupMenu&) = delete;
  PopupMenu& operator=(const PopupMenu&) = delete;

  std::vector<MenuItem> items;
  MenuChoiceHandler handler;  // holds its own context
  uint32_t style = 0;
  int32_t selected = -1;
  std::string title;
  uint16_t titleStyle = 0;
  MenuSelectionCallback selectionChanged;
  MenuWindowOwner window;  // while open
};

LiveSet<PopupMenu>& LiveMenus();

void DestroyMenu(PopupMenu* menu);
struct MenuDestroyer {
  void operator()(PopupMenu* menu) const { DestroyMenu(menu); }
};
using MenuOwner = std::unique_ptr<PopupMenu, MenuDestroyer>;

// Every operation below raises ErrInvalidValue for a null menu and ErrInvalidObject
// for one that is gone; DestroyMenu ignores both. An item index beyond the items
// raises ErrOutOfRange.
MenuOwner CreateMenu(MenuChoiceHandler handler, uint32_t style);

// Longer texts are cut to MenuTextMax bytes.
void AddMenuItem(PopupMenu* menu, uint32_t command, std::string_view text, uint16_t textStyle = 0, uint32_t flags = 0,
                 uint32_t value = 0, uint16_t shortcut = 0);
// Before the item at index (beyond the end: appended); the selection moves along.
void InsertMenuItem(PopupMenu* menu, size_t index, MenuItem item);
void AddMenuSeparator(PopupMenu* menu);
// Also clears the selection.
void RemoveAllMenuItems(PopupMenu* menu);

size_t MenuItemCount(PopupMenu* menu);
const MenuItem& GetMenuItem(PopupMenu* menu, size_t index);
MenuText MenuItemText(PopupMenu* menu, size_t index);
uint32_t MenuItemValue(PopupMenu* menu, size_t index);
bool MenuItemEnabled(PopupMenu* menu, size_t index);
void SetMenuItemEnabled(PopupMenu* menu, size_t index, bool enabled);
// Exact bytes and the same style; -1 when none.
int32_t FindMenuItemByText(PopupMenu* menu, std::string_view text, uint16_t style);
int32_t FindMenuItemByValue(PopupMenu* menu, uint32_t value);

// An index beyond the items (or negative) clears the selection. Returns whether it
// changed; a selection menu then calls its selection-changed callback.
bool SelectMenuItem(PopupMenu* menu, int32_t index);
int32_t SelectedMenuItem(PopupMenu* menu);
// The selected item's text in a selection menu, else the title.
MenuText MenuCurrentText(PopupMenu* menu);
void SetMenuTitle(PopupMenu* menu, std::string_view text, uint16_t style);
void SetMenuSelectionCallback(PopupMenu* menu, MenuSelectionCallback callback);
void ToggleMenuCheck(PopupMenu* menu, size_t index);

// Opens the menu (closing it first if it is open) as a transient window beside the
// anchor (screen coordinates), or at the event's point without one; the event is the
// press or key that opened it, with its point on the screen. A null event raises
// ErrInvalidValue. The menu takes the mouse capture, so the press that opened it can
// drag onto a row and choose it by releasing there.
void OpenMenu(PopupMenu* menu, const MouseEvent* screenEvent, const Rect* anchor = nullptr,
              uint32_t placement = MenuBelowLeft);
// Closes the window and stops the scroll timer; the items stay.
void CloseMenu(PopupMenu* menu);
bool MenuIsOpen(PopupMenu* menu);

}  // namespace tandrel
