// The sizes of a pop-up menu: how wide each row is, how big the menu is on a work
// area of a given height (and whether it has to scroll), and where its window goes
// beside the rectangle it opens from. Pure functions of the items and the fonts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/draw/geometry.h"
#include "ui/menu/popup_menu.h"

namespace tandrel {

constexpr int32_t MenuRowHeight = 16;
constexpr int32_t MenuScrollBarWidth = 15;
constexpr int32_t MenuMinWidth = 80;
constexpr int32_t MenuMaxWidth = 600;
constexpr int32_t MenuEmptyWidth = 100;
constexpr int32_t MenuMinHeight = 10;
constexpr int32_t MenuMaxVisibleHeight = 704;
// The font's check mark, shown before a checked item's text.
constexpr uint8_t MenuCheckMark = 0x12;

// What the right of a row shows for the item's shortcut: "^", ":" when it needs Alt,
// "!" when it needs Shift, then the character or the key's short name; empty for none.
std::string MenuShortcutText(const MenuItem& item);
// The text's width + 32, plus the shortcut's width + 16 when there is one, rounded up
// to an even number.
int32_t MenuRowWidth(const MenuItem& item);

struct MenuLayout {
  int32_t rowsWidth = 0;      // the rows' width, without the scroll bar
  int32_t rowsHeight = 0;     // all rows (at least MenuMinHeight)
  int32_t visibleHeight = 0;  // the rows shown at once
  bool scrolls = false;       // a scroll bar at the right
  int32_t ContentWidth() const { return rowsWidth + (scrolls ? MenuScrollBarWidth : 0); }
};
// The layout on a work area that high: a menu taller than the area less 16 pixels
// shows that height rounded down to whole rows (at most MenuMaxVisibleHeight).
MenuLayout LayOutMenu(const std::vector<MenuItem>& items, int32_t workAreaHeight);

// The whole window rectangle (outer size width x height) for the placement beside the
// anchor; the window layer keeps it inside the work area afterwards.
Rect PlaceMenuWindow(const Rect& anchor, int32_t width, int32_t height, uint32_t placement);

}  // namespace tandrel
