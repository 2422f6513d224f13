/*
 * Checks the arithmetic that splits a scroll bar into arrows, page parts and thumb, and the way
 * back from a dragged thumb to a scroll offset. ScrollBarGeometry turns a frame, the visible and
 * content lengths and the offset into a ScrollBarParts value, and hit tests, part rectangles and
 * drag offsets are then asked of that value. No window or drawing is involved.
 */
#include "ui/text/scroll_bar_geometry.h"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

// One row: the bar's input, then the wanted layout. With 128 visible of 256 the track runs from 15
// to 113, which is 98 long, so the thumb takes 98 * 128 / 256 = 49 and has 49 left to travel. At
// offset 64 it moves 64 * 49 / 128 = 24.5, cut to 24, and starts at 39.
struct BarCase {
  int32_t length;
  int32_t visible, content, offset;
  bool hasParts, secondPair, hasThumb;
  int32_t trackStart, trackEnd, thumbStart, thumbEnd;
};

// Vertical bars 15 wide from y = 0.
const BarCase BarCases[] = {
    {30, 30, 300, 0, false, false, false, 0, 0, 0, 0},
    {31, 31, 300, 0, true, false, false, 15, 16, 0, 0},   // a track of 1: one page part
    {63, 63, 300, 0, true, false, false, 15, 48, 0, 0},   // 33: still no thumb
    {64, 64, 300, 0, true, false, true, 15, 49, 15, 32},  // 34: thumb of at least 17
    {128, 128, 256, 0, true, false, true, 15, 113, 15, 64},
    {128, 128, 256, 64, true, false, true, 15, 113, 39, 88},
    {128, 128, 256, 128, true, false, true, 15, 113, 64, 113},  // at the largest offset
    {128, 128, 100, 0, true, false, true, 15, 113, 15, 113},    // all visible: the whole track
    {129, 129, 258, 0, true, true, true, 30, 99, 30, 64},
    {129, 129, 258, 129, true, true, true, 30, 99, 65, 99},
    {129, 129, 100000, 50, true, true, true, 30, 99, 30, 47},   // a tiny thumb grows to 17
};

TEST(ScrollBarGeometry, PartsAndThumbTable) {
  for (const BarCase& c : BarCases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " offset " << c.offset << " content " << c.content);
    ScrollBarParts parts = ScrollBarGeometry({0, 0, 15, c.length}, c.visible, c.content, c.offset);
    EXPECT_TRUE(parts.vertical);
    EXPECT_EQ(parts.hasParts, c.hasParts);
    EXPECT_EQ(parts.secondPair, c.secondPair);
    EXPECT_EQ(parts.hasThumb, c.hasThumb);
    // Without parts or without a thumb the later columns are placeholder zeros, so they are not
    // compared.
    if (!c.hasParts) continue;
    EXPECT_EQ(parts.trackStart, c.trackStart);
    EXPECT_EQ(parts.trackEnd, c.trackEnd);
    if (!c.hasThumb) continue;
    EXPECT_EQ(parts.thumbStart, c.thumbStart);
    EXPECT_EQ(parts.thumbEnd, c.thumbEnd);
  }
}

TEST(ScrollBarGeometry, PartsUnderThePointer) {
  // 129 long: arrows at 0-16 (back), 15-31 (forward), 98-114 (back), 113-129 (forward).
  ScrollBarParts parts = ScrollBarGeometry({0, 0, 15, 129}, 129, 258, 0);
  EXPECT_EQ(parts.PartAt({5, 3}), ScrollPartBackArrow);
  EXPECT_EQ(parts.PartAt({5, 20}), ScrollPartForwardArrow);
  EXPECT_EQ(parts.PartAt({5, 40}), ScrollPartThumb);
  // The thumb ends at 64 and the track at 99, so 80 falls on the page part between them.
  EXPECT_EQ(parts.PartAt({5, 80}), ScrollPartPageForward);
  EXPECT_EQ(parts.PartAt({5, 105}), ScrollPartBackArrow);
  EXPECT_EQ(parts.PartAt({5, 120}), ScrollPartForwardArrow);
  // The height matches the thumb, but 20 lies outside the bar's width of 15.
  EXPECT_EQ(parts.PartAt({20, 40}), ScrollPartNone);
  // A horizontal bar is wider than high.
  ScrollBarParts horizontal = ScrollBarGeometry({0, 0, 128, 15}, 128, 256, 0);
  EXPECT_FALSE(horizontal.vertical);
  EXPECT_EQ(horizontal.PartAt({120, 5}), ScrollPartForwardArrow);
  EXPECT_EQ(horizontal.ThumbRect(), (Rect{15, 0, 64, 15}));
  // The page part starts at 63 while the thumb ends at 64, so the two rectangles share one column.
  EXPECT_EQ(horizontal.PageForward(), (Rect{63, 0, 113, 15}));
}

TEST(ScrollBarGeometry, DraggedThumbGivesRoundedOffsets) {
  ScrollBarParts parts = ScrollBarGeometry({0, 0, 15, 128}, 128, 256, 0);  // travel 49
  // The first argument is the wanted thumb start, the second the largest offset, here 256 - 128 =
  // 128. The thumb can start between 15 and 64, and these ends must give exactly 0 and 128.
  EXPECT_EQ(parts.OffsetForThumbAt(15, 128), 0);
  EXPECT_EQ(parts.OffsetForThumbAt(64, 128), 128);
  EXPECT_EQ(parts.OffsetForThumbAt(1000, 128), 128);  // clamped to the track
  EXPECT_EQ(parts.OffsetForThumbAt(40, 128), 65);     // 128 * 25 / 49 = 65.3
  EXPECT_EQ(parts.OffsetForThumbAt(16, 128), 3);      // 2.61 rounds up
}

}  // namespace
}  // namespace tandrel
