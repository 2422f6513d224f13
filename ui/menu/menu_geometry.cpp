/*
 * Works out a menu's size and position from its items. LayOutMenu takes the widest MenuRowWidth,
 * which in turn measures the text that MenuShortcutText builds, and compares the height of all
 * rows with the work area to decide on scrolling. PlaceMenuWindow then needs only the finished
 * outer size and the anchor.
 */
#include "ui/menu/menu_geometry.h"

#include <algorithm>

#include "ui/draw/text_layout.h"
#include "ui/view/key_codes.h"

namespace tandrel {

namespace {

int32_t WidthOf(uint32_t fontId, const std::string& text) {
  return TextWidth(fontId, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

}  // namespace

std::string MenuShortcutText(const MenuItem& item) {
  if (!item.shortcut) return {};
  std::string text = "^";
  if (item.flags & MenuFlagShortcutAlt) text += ':';
  if (item.flags & MenuFlagShortcutShift) text += '!';
  if (item.flags & MenuFlagShortcutKeyCode)
    text += KeyName(item.shortcut, 0, KeyNameShort | KeyNameOmitUnknown);
  else
    text += static_cast<char>(item.shortcut & 0xFF);
  return text;
}

int32_t MenuRowWidth(const MenuItem& item) {
  int32_t width = WidthOf(item.textStyle, item.text) + 32;
  std::string shortcut = MenuShortcutText(item);
  if (!shortcut.empty()) width += WidthOf(item.textStyle, shortcut) + 16;
  // 75 becomes 76, while 76 stays as it is.
  return (width + 1) & ~1;
}

MenuLayout LayOutMenu(const std::vector<MenuItem>& items, int32_t workAreaHeight) {
  MenuLayout layout;
  if (items.empty()) {
    layout.rowsWidth = MenuEmptyWidth;
  } else {
    int32_t widest = 0;
    for (const MenuItem& item : items) widest = std::max(widest, MenuRowWidth(item));
    layout.rowsWidth = std::clamp(widest, MenuMinWidth, MenuMaxWidth);
  }
  // Counted in 64 bits: the item count has no limit of its own.
  int64_t rows = int64_t(items.size()) * MenuRowHeight;
  // May be zero or negative on a tiny work area; the clamp below then still leaves one row.
  int64_t room = int64_t(workAreaHeight) - 16;
  if (rows > room) {
    // At least one row, even on a work area too small to hold one.
    int32_t fit = static_cast<int32_t>(std::clamp<int64_t>(room, MenuRowHeight, MenuMaxVisibleHeight));
    // A work area of 300 leaves 284, cut to 272, which is 17 whole rows.
    layout.visibleHeight = fit - fit % MenuRowHeight;
    layout.scrolls = true;
  }
  // An empty menu gets the minimum height of 10; a huge item count is capped here before the cast
  // can cut it.
  layout.rowsHeight = static_cast<int32_t>(std::clamp<int64_t>(rows, MenuMinHeight, INT32_MAX / 2));
  if (!layout.scrolls) layout.visibleHeight = layout.rowsHeight;
  return layout;
}

Rect PlaceMenuWindow(const Rect& anchor, int32_t width, int32_t height, uint32_t placement) {
  const Rect& a = anchor;
  Point at;
  switch (placement) {
    case MenuLeftOfTop: at = {a.left - width, a.top}; break;
    case MenuLeftOfBottom: at = {a.left - width, a.bottom - height}; break;
    case MenuAboveLeft: at = {a.left, a.top - height}; break;
    case MenuAboveRight: at = {a.right - width, a.top - height}; break;
    case MenuRightOfTop: at = {a.right, a.top}; break;
    case MenuRightOfBottom: at = {a.right, a.bottom - height}; break;
    case MenuBelowRight: at = {a.right - width, a.bottom}; break;
    // Any other placement value opens below the anchor, with the left edges aligned.
    default: at = {a.left, a.bottom}; break;
  }
  return {at.x, at.y, at.x + width, at.y + height};
}

}  // namespace tandrel
