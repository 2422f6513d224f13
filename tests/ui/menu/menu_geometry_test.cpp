// The sizes of menus, the window's place beside its anchor, and the parts of the
// scroll bar of a menu taller than its work area.
#include "ui/menu/menu_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/draw/font_registry.h"
#include "ui/draw/text_layout.h"
#include "ui/menu/menu_scroll_bar.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

// Measures with the same TextWidth the program has, so the expected widths follow the font and no
// pixel counts are fixed here.
int32_t Width(const std::string& text) {
  return TextWidth(0, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Fields not set here, such as the command and the value, keep the defaults of MenuItem.
MenuItem Item(std::string text, uint16_t shortcut = 0, uint32_t flags = 0) {
  MenuItem item;
  item.text = std::move(text);
  item.shortcut = shortcut;
  item.flags = flags;
  return item;
}

// The sum is rounded up to even: 45 becomes 46 and 46 stays. A row without a shortcut gets only
// the 32, so an empty text gives exactly 32.
TEST(MenuGeometry, RowWidthIsTextPlus32AndShortcutPlus16RoundedToEven) {
  for (std::string text : {"A", "Aa", "Minimize To Tray", ""}) {
    int32_t expected = Width(text) + 32;
    EXPECT_EQ(MenuRowWidth(Item(text)), (expected + 1) & ~1) << text;
  }
  MenuItem withKey = Item("Close", 'w', MenuFlagShortcutAlt | MenuFlagShortcutShift);
  // The caret comes first in every shortcut text, even with no modifier flag, as the next cases
  // show; here Alt and Shift add the two signs after it.
  EXPECT_EQ(MenuShortcutText(withKey), "^:!w");
  EXPECT_EQ(MenuRowWidth(withKey), (Width("Close") + 32 + Width("^:!w") + 16 + 1) & ~1);
  // With the key code flag the number is shown as a key's name, not as a character.
  EXPECT_EQ(MenuShortcutText(Item("Next", KeyPageDown, MenuFlagShortcutKeyCode)), "^PageDown");
  EXPECT_EQ(MenuShortcutText(Item("Help", KeyF1, MenuFlagShortcutKeyCode)), "^F1");
  EXPECT_EQ(MenuShortcutText(Item("None")), "");
}

// Rows are 16 high. A menu that fits in the work area less 16 is shown whole: 49 rows make 784,
// which is 800 - 16. A taller one scrolls and shows whole rows: 500 - 16 is 484, cut to 480, or 30
// rows. An area of 20 leaves 4 pixels, less than a row, so one row is shown all the same.
TEST(MenuGeometry, SizesOnAWorkArea) {
  struct Case {
    const char* name;
    size_t rows;
    std::string text;
    int32_t workHeight;
    int32_t width, rowsHeight, visible;
    bool scrolls;
  };
  const std::string wide(200, 'W');
  const Case cases[] = {
      {"empty menu", 0, "", 800, MenuEmptyWidth, MenuMinHeight, MenuMinHeight, false},
      {"narrow rows widen to 80", 3, "A", 800, 80, 48, 48, false},
      {"very wide rows stop at 600", 2, wide, 800, 600, 32, 32, false},
      {"fits exactly in the area less 16", 49, "A", 800, 80, 784, 784, false},
      {"100 rows on 800 pixels", 100, "A", 800, 80, 1600, 704, true},
      {"short area rounds down to rows", 40, "A", 500, 80, 640, 480, true},
      {"odd area rounds down", 40, "A", 505, 80, 640, 480, true},
      {"a tiny area still shows one row", 5, "A", 20, 80, 80, 16, true},
  };
  for (const Case& c : cases) {
    std::vector<MenuItem> items(c.rows, Item(c.text));
    MenuLayout layout = LayOutMenu(items, c.workHeight);
    EXPECT_EQ(layout.rowsWidth, c.width) << c.name;
    EXPECT_EQ(layout.rowsHeight, c.rowsHeight) << c.name;
    EXPECT_EQ(layout.visibleHeight, c.visible) << c.name;
    EXPECT_EQ(layout.scrolls, c.scrolls) << c.name;
    // The scroll bar is added beside the rows and takes nothing from their width.
    EXPECT_EQ(layout.ContentWidth(), c.width + (c.scrolls ? MenuScrollBarWidth : 0)) << c.name;
    if (c.scrolls) {
      EXPECT_EQ(layout.visibleHeight % MenuRowHeight, 0) << c.name;
    }
  }
}

TEST(MenuGeometry, PlacementsBesideTheAnchor) {
  // The anchor is 60 wide and 20 high, smaller than the menu both ways, so aligning left or right
  // edges, or tops or bottoms, gives different places.
  const Rect anchor{100, 200, 160, 220};
  const int32_t w = 90, h = 50;
  struct Case {
    uint32_t placement;
    Point topLeft;
  };
  // 1 and 2 lie to the left, 3 and 4 above, 5 and 6 to the right, 7 and 8 below. The first of each
  // pair aligns the left or top edges, the second the right or bottom ones: placement 4 has its
  // left at 160 - 90 = 70 and its top at 200 - 50 = 150. Unknown numbers, 0 and 99 here, act as 7.
  const Case cases[] = {
      {1, {10, 200}}, {2, {10, 170}}, {3, {100, 150}}, {4, {70, 150}}, {5, {160, 200}},
      {6, {160, 170}}, {7, {100, 220}}, {8, {70, 220}}, {0, {100, 220}}, {99, {100, 220}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlaceMenuWindow(anchor, w, h, c.placement),
              (Rect{c.topLeft.x, c.topLeft.y, c.topLeft.x + w, c.topLeft.y + h}))
        << c.placement;
  }
}

TEST(MenuScrollBarGeometry, PartsAlongTheBar) {
  // 704 visible of 1600: two pairs of arrows, the track between 30 and 674.
  MenuScrollBar bar = LayOutMenuScrollBar({80, 0, 95, 704}, 704, 1600, 0);
  ASSERT_TRUE(bar.hasParts && bar.secondPair && bar.hasThumb);
  EXPECT_EQ(bar.trackTop, 30);
  EXPECT_EQ(bar.trackBottom, 674);
  // The thumb has the same share of the track as the visible part has of all rows: 644 * 704 /
  // 1600 is 283 after the division drops the fraction.
  EXPECT_EQ(bar.ThumbLength(), 644 * 704 / 1600);
  EXPECT_EQ(bar.thumbTop, 30);
  EXPECT_EQ(bar.PartAt({85, 5}), MenuScrollUp);
  EXPECT_EQ(bar.PartAt({85, 20}), MenuScrollDown);  // the second pair's forward arrow
  // The pair at the far end fills 674 to 704, 15 pixels an arrow, so 680 hits its up arrow and 700
  // its down arrow.
  EXPECT_EQ(bar.PartAt({85, 680}), MenuScrollUp);
  EXPECT_EQ(bar.PartAt({85, 700}), MenuScrollDown);
  EXPECT_EQ(bar.PartAt({85, 40}), MenuScrollThumb);
  // The thumb ends at 30 + 283 = 313, so 600 is on the track after it.
  EXPECT_EQ(bar.PartAt({85, 600}), MenuScrollPageDown);
  EXPECT_EQ(bar.PartAt({79, 40}), MenuScrollNone);

  // At the largest offset the thumb sits at the track's end.
  MenuScrollBar end = LayOutMenuScrollBar({80, 0, 95, 704}, 704, 1600, 896);
  // 896 is 1600 - 704, the largest offset.
  EXPECT_EQ(end.thumbBottom, 674);
  EXPECT_EQ(end.PartAt({85, 40}), MenuScrollPageUp);
  // Going from thumb place to offset undoes the layout, and a place before the track, such as 0,
  // is held at offset 0.
  EXPECT_EQ(end.OffsetForThumbAt(end.thumbTop, 896), 896);
  EXPECT_EQ(end.OffsetForThumbAt(0, 896), 0);

  // Short bars: one pair under 129 pixels, no thumb on a track under 34, nothing under 31.
  MenuScrollBar shortBar = LayOutMenuScrollBar({0, 0, 15, 63}, 63, 320, 0);
  EXPECT_FALSE(shortBar.secondPair);
  EXPECT_FALSE(shortBar.hasThumb);
  // A track without a thumb still pages when pressed.
  EXPECT_EQ(shortBar.PartAt({5, 30}), MenuScrollPageUp);
  // The track is 80 - 30 = 50 long and the thumb's share would be 12, so 17 is the least length it
  // may have.
  EXPECT_EQ(LayOutMenuScrollBar({0, 0, 15, 80}, 80, 320, 0).ThumbLength(), 17);
  EXPECT_FALSE(LayOutMenuScrollBar({0, 0, 15, 16}, 16, 320, 0).hasParts);
}

}  // namespace
}  // namespace tandrel
