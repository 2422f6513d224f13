/*
 * Drives a ListView in a window on the in-memory screen with simulated clicks and keys, and checks
 * its selection, scrolling, drawing and the notices it sends. The fixture builds one window, and
 * each test adds a list with the option bits under test and turns row numbers into screen points.
 * Notices gather in the base fixture for the whole test, so the counts checked are running totals
 * and not the result of the last step alone.
 */
#include "ui/text/list_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/ui/screen_fixture.h"
#include "ui/look/look_state.h"
#include "ui/view/key_codes.h"

namespace tandrel {
namespace {

// Both bits are set, so code that tests either one sees Control held.
constexpr uint32_t Ctrl = ModControl | ModControlOrCommand;
constexpr uint32_t MenuOpen = 501, MenuDelete = 502;

// Rows of 16 pixels from the content's top inside a 2-pixel frame and a 3-pixel gap.
class ListViewTest : public testing::ScreenTest {
 protected:
  ListViewTest() { window = MakeWindow({100, 100, 500, 400}); }
  // The opener is set outside the window and may capture a test's locals, so it is dropped before
  // it could be called after they are gone.
  ~ListViewTest() override { SetContextMenuOpener(nullptr); }

  // Rows are 16 pixels high and 88 is the command expected back in notices. The list is made the
  // focus child so that simulated keys reach it, and the screen settles before the caller uses any
  // positions.
  ListView* List(uint32_t listOptions, int32_t rows = 10, uint32_t scrollerOptions = ScrollerVerticalBar) {
    ListView* list = CreateListView(&Root(window), {10, 10, 210, 200}, OptionVisible, 88, scrollerOptions, 16,
                                    listOptions);
    list->SetRowCount(rows);
    Root(window).SetFocusChild(list);
    screen.Settle();
    return list;
  }
  // Aims at the row's middle: row 2 gives y = 2 * 16 + 8 = 40 in the rows' content, which is then
  // mapped to the list's owner and on to the screen.
  Point OnRow(ListView* list, int32_t row) {
    Point p = list->GetScroller().ToOwner({20, row * 16 + 8});
    return At(window, p.x, p.y);
  }
  // Half a row past the last one: 5 rows end at 80, so y is 88. The list must be short enough to
  // leave visible space there.
  Point BelowRows(ListView* list) {
    Point p = list->GetScroller().ToOwner({20, list->Rows().RowCount() * 16 + 8});
    return At(window, p.x, p.y);
  }
  // Copies the notices of one kind in order of arrival, without removing them from the record.
  std::vector<ViewNotice> Kind(uint32_t kind) const {
    std::vector<ViewNotice> out;
    for (const ViewNotice& n : notices)
      if (n.kind == kind) out.push_back(n);
    return out;
  }

  Window* window = nullptr;
};

TEST_F(ListViewTest, SingleSelectionFollowsPressesAndKeysAndStopsAtTheEnds) {
  ListView* list = List(RowSingleSelection, 5);
  EXPECT_EQ(list->SelectedRow(), -1);
  screen.Click(OnRow(list, 2));
  EXPECT_EQ(list->SelectedRows(), (std::vector<int32_t>{2}));
  screen.Click(OnRow(list, 3), 1, ModShift);  // Shift does not extend a single selection
  EXPECT_EQ(list->SelectedRows(), (std::vector<int32_t>{3}));
  // Control does not change what the key does here: the selection goes from row 3 to row 4.
  screen.KeyDown(KeyDown, 0, Ctrl);
  EXPECT_EQ(list->SelectedRow(), 4);
  screen.KeyDown(KeyDown, 0);
  EXPECT_EQ(list->SelectedRow(), 4);  // the last row stays
  screen.KeyDown(KeyHome, 0);
  EXPECT_EQ(list->SelectedRow(), 0);
  screen.KeyDown(KeyUp, 0);
  EXPECT_EQ(list->SelectedRow(), 0);
  screen.Click(BelowRows(list));
  EXPECT_EQ(list->SelectedRow(), -1);
  // With no selection a movement key takes the first row.
  screen.KeyDown(KeyRight, 0);
  EXPECT_EQ(list->SelectedRow(), 0);
}

TEST_F(ListViewTest, MultipleSelectionExtendsWithShiftAndTogglesWithControl) {
  ListView* list = List(0, 8);
  screen.Click(OnRow(list, 1));
  // The range runs from row 1, the last plain click, to row 4, both included.
  screen.Click(OnRow(list, 4), 1, ModShift);
  EXPECT_EQ(list->SelectedRows(), (std::vector<int32_t>{1, 2, 3, 4}));
  screen.Click(OnRow(list, 2), 1, Ctrl);
  EXPECT_EQ(list->SelectedRows(), (std::vector<int32_t>{1, 3, 4}));
  screen.Click(OnRow(list, 6));
  EXPECT_EQ(list->SelectedRows(), (std::vector<int32_t>{6}));
  // Deleting rows keeps the selection of the rows that stay.
  list->DeleteRows(0, 2);
  // Row 6 was selected and two rows before it are gone, so the same row is now number 4.
  EXPECT_EQ(list->SelectedRows(), (std::vector<int32_t>{4}));
}

TEST_F(ListViewTest, SelectionChangesNotifyOnceUntilTheMarkerIsClearedAndDoubleClicksOpen) {
  ListView* list = List(RowSingleSelection | RowNotifySelection | RowDoubleClickOpens, 5);
  screen.Click(OnRow(list, 1));
  screen.Click(OnRow(list, 2));
  // Two presses changed the selection, but the first left FlagChanged set and that holds back the
  // second notice.
  ASSERT_EQ(Kind(NoticeValueChanged).size(), 1u);
  EXPECT_EQ(Kind(NoticeValueChanged)[0].argument, -1);
  EXPECT_EQ(Kind(NoticeValueChanged)[0].command, 88u);
  // Clearing the marker is the owner's part of the exchange and lets the next change send a notice
  // again.
  list->flags &= ~FlagChanged;
  screen.Press(OnRow(list, 3));
  screen.Release(OnRow(list, 3));
  // The last argument makes this the second press of a double click. The row is already selected,
  // so it opens the row without a further change notice and the total stays at 2.
  screen.Press(OnRow(list, 3), 1, 0, 2);
  screen.Release(OnRow(list, 3));
  EXPECT_EQ(Kind(NoticeValueChanged).size(), 2u);
  ASSERT_EQ(Kind(NoticeRowOpened).size(), 1u);
  EXPECT_EQ(Kind(NoticeRowOpened)[0].argument, 3);
  screen.KeyDown(KeyReturn, 13);
  ASSERT_EQ(Kind(NoticeReturn).size(), 1u);
  EXPECT_EQ(Kind(NoticeReturn)[0].argument, 3);
}

TEST_F(ListViewTest, MenuListsActOnReleaseAndHighlightTrackedRows) {
  ListView* list = List(RowSingleSelection | RowClickActs | RowHighlightTracked, 5, ScrollerNoBars);
  screen.Press(OnRow(list, 1));
  EXPECT_EQ(list->Rows().Highlighted(), 1);
  screen.MoveTo(OnRow(list, 3));
  EXPECT_EQ(list->Rows().Highlighted(), 3);
  screen.Release(OnRow(list, 3));
  // The action names row 3, where the button was released, not row 1, where it was pressed.
  ASSERT_EQ(Kind(NoticeAction).size(), 1u);
  EXPECT_EQ(Kind(NoticeAction)[0].argument, 3);
}

TEST_F(ListViewTest, ContextMenuAwayFromARowClearsTheSelectionAndDisablesRowItems) {
  ListView* list = List(RowContextClicks, 5);
  struct Opened {
    std::vector<ContextMenuItem> items;
    int32_t row;
  };
  std::vector<Opened> opened;
  list->onContextMenu = [&](ListView&, ContextMenu& menu, int32_t row, uint32_t) {
    menu.Add("Open", MenuOpen, row >= 0);
    menu.Add("Delete", MenuDelete, !list->SelectedRows().empty());
    // The items are copied because the opener below takes ownership of the menu and lets it go on
    // return.
    opened.push_back({menu.items, row});
    return true;
  };
  ContextMenuDone pending;
  Point shownAt;
  // Stands in for the real menu: it keeps the completion callback so that the test can later
  // answer with an item's index, or -1 for a dismissal.
  SetContextMenuOpener([&](std::unique_ptr<ContextMenu>, Point screenPoint, ContextMenuDone done) {
    shownAt = screenPoint;
    pending = std::move(done);
  });

  // Selects row 1 first, so that the right press below has a selection to clear.
  screen.Click(OnRow(list, 1));
  screen.Click(BelowRows(list), 2);  // a right-button press away from the rows
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].row, -1);
  EXPECT_EQ(list->SelectedRow(), -1);
  EXPECT_FALSE(opened[0].items[0].enabled);
  EXPECT_FALSE(opened[0].items[1].enabled);
  EXPECT_EQ(shownAt, BelowRows(list));
  pending(0);  // a disabled item sends nothing
  EXPECT_TRUE(Kind(NoticeContextChoice).empty());

  // Control-click on an unselected row selects only it; choosing sends kind 6.
  screen.Click(OnRow(list, 3), 1, Ctrl);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].row, 3);
  EXPECT_EQ(list->SelectedRows(), (std::vector<int32_t>{3}));
  EXPECT_TRUE(opened[1].items[0].enabled);
  // Index 1 is "Delete", enabled now because the Control-click selected row 3 before the menu was
  // filled.
  pending(1);
  ASSERT_EQ(Kind(NoticeContextChoice).size(), 1u);
  ViewNotice n = Kind(NoticeContextChoice)[0];
  EXPECT_EQ(n.command, MenuDelete);
  EXPECT_EQ(n.argument, 3);
  EXPECT_EQ(n.argument2, 1);
  pending(-1);  // a dismissal sends nothing
  EXPECT_EQ(Kind(NoticeContextChoice).size(), 1u);
}

TEST_F(ListViewTest, ScrollBarArrowsThumbAndPagesMoveTheRows) {
  ListView* list = List(RowSingleSelection, 100);
  Scroller& scroller = list->GetScroller();
  ScrollBarParts bar = scroller.Bar(true);
  ASSERT_TRUE(bar.hasThumb);
  // Five pixels short of the bar's end, which is on the forward arrow; one click there moves by
  // one row of 16 pixels.
  Point forward{bar.bar.left + 7, bar.end - 5};
  screen.Click(At(window, forward.x, forward.y));
  EXPECT_EQ(scroller.Offset().y, 16);
  // Control pages by the visible height.
  screen.Click(At(window, forward.x, forward.y), 1, Ctrl);
  EXPECT_EQ(scroller.Offset().y, 16 + RectHeight(scroller.ContentRect()));
  // Dragging the thumb to the track's end reaches the last rows.
  bar = scroller.Bar(true);
  // The parts were fetched again because the clicks above moved the thumb, and the old position
  // could miss it.
  Point thumb{bar.bar.left + 7, bar.thumbStart + 2};
  screen.Press(At(window, thumb.x, thumb.y));
  // Goes 50 pixels past the track's end, so the offset also has to be held at its maximum.
  screen.MoveTo(At(window, thumb.x, bar.trackEnd + 50));
  screen.Release(At(window, thumb.x, bar.trackEnd + 50));
  EXPECT_TRUE(scroller.IsScrolledToBottom());
  // Keys scroll the selected row into view.
  screen.KeyDown(KeyHome, 0);
  EXPECT_EQ(scroller.Offset().y, 0);
  EXPECT_EQ(list->SelectedRow(), 0);
}

TEST_F(ListViewTest, InertListIgnoresMouseAndKeys) {
  ListView* list = List(RowInert, 5);
  // The list has the focus and the row exists, so only RowInert can explain that nothing gets
  // selected.
  screen.Click(OnRow(list, 1));
  screen.KeyDown(KeyDown, 0);
  EXPECT_EQ(list->SelectedRow(), -1);
}

TEST_F(ListViewTest, RowsAreDrawnThroughTheCallbackWithTheirState) {
  ListView* list = List(RowSingleSelection, 3);
  std::vector<std::pair<int32_t, uint32_t>> drawn;
  list->onDrawRow = [&](Canvas&, const Rect&, int32_t row, uint32_t state) { drawn.push_back({row, state}); };
  list->SelectRow(1);
  // Invalidates the whole list so that all three rows are painted, not just the one whose state
  // changed. Exactly three records then also means that no row was drawn twice.
  InvalidateWholeView(list);
  screen.Settle();
  ASSERT_EQ(drawn.size(), 3u);
  EXPECT_TRUE(drawn[1].second & LookSelected);
  // The focus state comes from List(), which made this list the window's focus child.
  EXPECT_TRUE(drawn[1].second & LookFocused);
  EXPECT_FALSE(drawn[0].second & LookSelected);
}

}  // namespace
}  // namespace tandrel
