/*
 * Joins a scroller and a row list into one focusable view and translates between their
 * coordinates. The rows live in content coordinates starting at 0,0, so mouse points, update
 * rectangles and repaint requests are converted here on the way through. Presses are offered to
 * the scroller first and reach the rows only when it declines. What the rows report comes back
 * through callbacks and leaves as notices to the owner. After a change of row count or frame, the
 * row frame and the scrolled size have to be set again.
 */
#include "ui/text/list_view.h"

#include <algorithm>
#include <vector>

#include "base/error.h"
#include "ui/look/appearance.h"
#include "ui/look/control_look.h"
#include "ui/view/view_notice.h"
#include "ui/view/view_owner.h"

namespace tandrel {

namespace {
constexpr uint32_t HeaderFaceEntry = 104;
constexpr uint32_t HeaderRuleEntry = 106;
}  // namespace

const ViewClass& ListView::Class() {
  static const ViewClass viewClass{FourCC("LSTS"), "ListView", &MakeViewOf<ListView>};
  return viewClass;
}

ListView::ListView() {
  flags |= FlagFocusable;
  // Creates both parts at once, since the other methods use scroller_ and rows_ without a null
  // check.
  Configure(0, 16, 0);
}

ListView::~ListView() = default;

ListView& CheckedListView(View* view) {
  View& v = LiveViews().Checked(view);
  auto* list = dynamic_cast<ListView*>(&v);
  if (!list) RaiseError(ErrInvalidObject);
  return *list;
}

// Replaces both parts, so references from Rows() and GetScroller() go stale. Only the row count
// carries over; selection, anchor, highlight and alternateRows start afresh.
void ListView::Configure(uint32_t scrollerOptions, int32_t rowHeight, uint32_t listOptions) {
  int32_t count = rows_ ? rows_->RowCount() : 0;
  scroller_ = std::make_unique<Scroller>(frame, scrollerOptions);
  scroller_->frameStyle = 2;
  rows_ = std::make_unique<RowList>(Rect{}, rowHeight, listOptions);
  rows_->SetRowCount(count);
  // Asks rows_ for the height because it turns zero or less into 16.
  scroller_->SetLineStep(rows_->RowHeight());
  Wire();
  Layout();
}

void ListView::Wire() {
  scroller_->onRepaint = [this](const Rect& r) {
    if (owner) InvalidateView(this, r);
  };
  scroller_->onDrawContent = [this](Canvas& canvas, const Rect& update) {
    Rect c = scroller_->ContentRect();
    Point o = scroller_->Offset();
    // Moves the origin by the scroll offset and the update rectangle the other way. With c.top 20
    // and o.y 48 the origin shifts by -28 and an update top of 20 becomes 48, row 3 at 16 pixels a
    // row. The second call undoes the shift.
    CanvasOffsetOrigin(&canvas, c.left - o.x, c.top - o.y);
    rows_->Draw(canvas, RectOffset(update, o.x - c.left, o.y - c.top));
    CanvasOffsetOrigin(&canvas, o.x - c.left, o.y - c.top);
  };
  scroller_->onDrawHeader = [this](Canvas& canvas, const Rect& strip, HeaderEdge edge) { DrawHeader(canvas, strip, edge); };
  rows_->onRepaint = [this](const Rect& r) {
    // Cuts the request to the visible content; after inserts and deletes the rows send a bottom of
    // INT32_MAX.
    if (owner) InvalidateView(this, RectIntersect(scroller_->ContentToOwner(r), scroller_->ContentRect()));
  };
  rows_->onDrawRow = [this](Canvas& canvas, const Rect& rect, int32_t row, uint32_t state) {
    DrawRow(canvas, rect, row, state | (IsFocused() ? LookFocused : 0));
  };
  rows_->onAction = [this](uint32_t kind, int32_t row, uint32_t modifiers) { Report(kind, row, modifiers); };
  rows_->onKey = [this](const KeyEvent& event) {
    if (onKey) onKey(*this, event);
  };
  rows_->onDrag = [this](int32_t row, const MouseEvent& event) {
    if (onDrag) onDrag(*this, row, event);
  };
  rows_->onContextClick = [this](int32_t row, const MouseEvent& event) { OpenContextMenu(row, event); };
}

void ListView::Layout() {
  scroller_->SetFrame(frame);
  Rect c = scroller_->ContentRect();
  rows_->SetFrame({0, 0, RectWidth(c), rows_->ContentHeight()});
  UpdateContentSize();
}

void ListView::UpdateContentSize() {
  Rect c = scroller_->ContentRect();
  rows_->SetFrame({0, 0, RectWidth(c), rows_->ContentHeight()});
  scroller_->SetContentSize({RectWidth(c), rows_->ContentHeight()});
}

void ListView::Report(uint32_t kind, int32_t row, uint32_t modifiers) {
  if (kind == NoticeValueChanged) {
    // Passed on once until the application clears the change marker.
    if (flags & FlagChanged) return;
    // Set before notifying, so a handler that clears the marker during the notice rearms it.
    flags |= FlagChanged;
  }
  NotifyOwner(this, command, kind, row, modifiers);
}

void ListView::OpenContextMenu(int32_t row, const MouseEvent& event) {
  if (!onContextMenu) return;
  auto menu = std::make_unique<ContextMenu>();
  if (!onContextMenu(*this, *menu, row, event.modifiers)) return;
  const ContextMenuOpener& opener = CurrentContextMenuOpener();
  if (!opener || !owner) return;
  // The choice arrives as an index after menu has been moved away, so the items are copied first.
  std::vector<ContextMenuItem> items = menu->items;
  Point origin = owner->GetScreenOrigin();
  uint32_t modifiers = event.modifiers;
  opener(std::move(menu), {origin.x + pressPoint_.x, origin.y + pressPoint_.y},
         [this, items, row, modifiers](int32_t index) {
           if (index < 0 || static_cast<size_t>(index) >= items.size() || !items[static_cast<size_t>(index)].enabled)
             return;
           // The menu may outlast the view, so nothing of it is touched before this check; the
           // tests above use captured copies only.
           if (!LiveViews().Contains(this)) return;
           NotifyOwner(this, items[static_cast<size_t>(index)].command, NoticeContextChoice, row, modifiers, index);
         });
}

void ListView::SetRowCount(int32_t count) {
  rows_->SetRowCount(count);
  // The row list does not tell the scroller about its new height, so each change of the count
  // needs this call.
  UpdateContentSize();
}

void ListView::InsertRows(int32_t at, int32_t count) {
  rows_->InsertRows(at, count);
  UpdateContentSize();
}

void ListView::DeleteRows(int32_t at, int32_t count) {
  rows_->DeleteRows(at, count);
  UpdateContentSize();
}

void ListView::SelectRow(int32_t row) { rows_->SelectOnly(row); }

void ListView::ScrollRowIntoView(int32_t row) {
  if (row < 0 || row >= rows_->RowCount()) RaiseError(ErrOutOfRange);
  scroller_->ScrollToShow(rows_->RowRect(row), 0xC0);
}

void ListView::RepaintRow(int32_t row) {
  if (row < 0 || row >= rows_->RowCount()) RaiseError(ErrOutOfRange);
  if (owner) InvalidateView(this, RectIntersect(scroller_->ContentToOwner(rows_->RowRect(row)), scroller_->ContentRect()));
}

void ListView::DrawRow(Canvas& canvas, const Rect& rect, int32_t row, uint32_t state) {
  Rect face = DrawListRow(canvas, rect, state);
  // Passes on the rectangle that DrawListRow returns, not the whole row. An override that skips
  // this method also skips onDrawRow.
  if (onDrawRow) onDrawRow(canvas, face, row, state);
}

void ListView::DrawHeader(Canvas& canvas, const Rect& strip, HeaderEdge edge) {
  CanvasSetColour(&canvas, LookColour(HeaderFaceEntry));
  CanvasFillRect(&canvas, strip);
  Colour rule = LookColour(HeaderRuleEntry);
  // The rule goes on the side facing the content. Bottom and right edges are exclusive, so a top
  // strip from 0 to 20 has it at y 19.
  switch (edge) {
    case HeaderTop: CanvasHLine(&canvas, strip.left, strip.bottom - 1, strip.right, rule); break;
    case HeaderBottom: CanvasHLine(&canvas, strip.left, strip.top, strip.right, rule); break;
    case HeaderLeft: CanvasVLine(&canvas, strip.right - 1, strip.top, strip.bottom, rule); break;
    case HeaderRight: CanvasVLine(&canvas, strip.left, strip.top, strip.bottom, rule); break;
  }
}

void ListView::FrameChanged(const Rect&, const Rect&) { Layout(); }

void ListView::Draw(Canvas& canvas, const Rect& update, uint32_t) {
  if (!(scroller_->Frame() == frame)) Layout();
  scroller_->lookState = static_cast<uint8_t>(((IsEnabled() && IsLive()) ? 0 : ScrollerDimmed) |
                                              (IsFocused() ? ScrollerFocused : 0));
  scroller_->Draw(canvas, update);
}

void ListView::StateChanged(uint16_t oldFlags, uint16_t newFlags) {
  if (((oldFlags ^ newFlags) & (StateMask | FlagEnabled)) && owner && IsDrawable()) InvalidateWholeView(this);
}

ViewSize ListView::GetSize() { return scroller_->ContentSize(); }

void ListView::MouseDown(const MouseEvent& event) {
  View::MouseDown(event);
  if (scroller_->MouseDown(event)) return;
  // Stored before the rows see the press, because a context click opens the menu from inside
  // rows_->MouseDown.
  pressPoint_ = event.Where();
  Point content = scroller_->ToContent(event.Where());
  MouseEvent local = event;
  local.x = content.x;
  local.y = content.y;
  // A press below the rows but inside the content is away from the rows.
  if (!RectContains(scroller_->ContentRect(), event.Where())) local.y = -1;
  rows_->MouseDown(local);
}

void ListView::MouseMove(const MouseEvent& event) {
  if (scroller_->IsTracking()) {
    scroller_->MouseMove(event);
    return;
  }
  Point content = scroller_->ToContent(event.Where());
  MouseEvent local = event;
  local.x = content.x;
  // Rows start at y 0, so -1 makes RowAt answer -1. Otherwise a point outside the content
  // rectangle could hit a row scrolled out of sight.
  local.y = RectContains(scroller_->ContentRect(), event.Where()) ? content.y : -1;
  rows_->MouseMove(local);
}

void ListView::MouseUp(const MouseEvent& event) {
  View::MouseUp(event);
  if (scroller_->IsTracking()) {
    scroller_->MouseUp(event);
    return;
  }
  Point content = scroller_->ToContent(event.Where());
  MouseEvent local = event;
  local.x = content.x;
  local.y = RectContains(scroller_->ContentRect(), event.Where()) ? content.y : -1;
  rows_->MouseUp(local);
}

void ListView::MouseLeave(const MouseEvent& event) {
  View::MouseLeave(event);
  // In a click-acts list the highlight can follow the mouse without a press and a release leaves
  // it on, so it is cleared here.
  if (!(rows_->Options() & RowInert) && (rows_->Options() & RowClickActs)) rows_->SetHighlighted(-1);
}

void ListView::MouseWheel(const MouseEvent& event) { scroller_->Wheel(event); }

void ListView::KeyDown(const KeyEvent& event) {
  if (!IsEnabled()) return;
  int32_t before = rows_->SelectedRow();
  rows_->Key(event);
  int32_t after = rows_->SelectedRow();
  // Scrolls only when the key moved the selection. The test for -1 matters because
  // ScrollRowIntoView raises an error for it.
  if (after >= 0 && after != before) ScrollRowIntoView(after);
}

void ListView::KeyRepeat(const KeyEvent& event) { KeyDown(event); }

}  // namespace tandrel
