/*
 * Shows a menu's rows and turns mouse, wheel and key input into a highlight, a scroll offset or a
 * choice. Start binds the menu and its layout before the view can be of use; Detach and Destroy
 * let go of the menu again. Pointer and keys move the same highlighted_ row, and both the rows and
 * the scroll bar are placed from offset_, which ScrollTo keeps in range. While track_ is set,
 * pointer movement belongs to the scroll bar instead of the rows. Input ends in Choose or Dismiss,
 * which call the menu's handler as their last step.
 */
#include "ui/menu/menu_view.h"

#include <algorithm>

#include "base/timer.h"
#include "ui/draw/canvas.h"
#include "ui/draw/text_drawing.h"
#include "ui/look/control_look.h"
#include "ui/menu/menu_window.h"
#include "ui/view/key_codes.h"
#include "ui/view/view_owner.h"

namespace tandrel {

namespace {

// A release this close to where the menu was opened is the end of the click that
// opened it, so the menu stays open for a second click.
constexpr int32_t ReleaseSlop = 4;
constexpr uint32_t RepeatDelayMs = 200;
constexpr uint32_t RepeatIntervalMs = 35;

const uint8_t* Bytes(const std::string& text) { return reinterpret_cast<const uint8_t*>(text.data()); }

// Control or button 2 turns a press on an arrow or page part into steps of one visible height.
bool ByPage(uint32_t modifiers, uint8_t button) { return (modifiers & ModControl) || button == 2; }

}  // namespace

const ViewClass& MenuView::Class() {
  static const ViewClass viewClass{FourCC("MENU"), "MenuView", &MakeViewOf<MenuView>};
  return viewClass;
}

// The timer's context is this view, so it must not outlive the view.
MenuView::~MenuView() { TimerDestroy(repeat_); }

// The layout has to be stored before ScrollToShow, which reads its heights. openPoint is in screen
// coordinates, as MouseUp compares it with a screen position.
void MenuView::Start(PopupMenu* menu, const MenuLayout& layout, Point openPoint) {
  menu_ = menu;
  layout_ = layout;
  openPoint_ = openPoint;
  // A selection menu opens on its selected item, so the keys go on from there.
  int32_t selected = menu->selected;
  if (selected >= 0 && size_t(selected) < menu->items.size() && menu->items[selected].IsChoosable()) {
    highlighted_ = selected;
    ScrollToShow(selected);
  }
}

// Without a menu, input chooses nothing and Draw shows one disabled row, so the view may stay on
// screen after the menu has let go of it.
void MenuView::Detach() {
  StopTracking();
  menu_ = nullptr;
}

// Drops a highlight whose row has gone or can no longer be chosen, so that Return cannot act on
// it. The layout stays as Start set it.
void MenuView::ItemsChanged() {
  if (!menu_) return;
  if (highlighted_ >= 0 &&
      (size_t(highlighted_) >= menu_->items.size() || !menu_->items[highlighted_].IsChoosable()))
    highlighted_ = -1;
  InvalidateWholeView(this);
}

void MenuView::Destroy() {
  StopTracking();
  menu_ = nullptr;
}

Rect MenuView::RowsArea() const {
  return {frame.left, frame.top, frame.left + layout_.rowsWidth, frame.top + layout_.visibleHeight};
}

// The rectangle may lie partly or wholly outside the visible rows; RowsArea does the cutting.
Rect MenuView::RowRect(size_t index) const {
  int32_t top = frame.top + int32_t(index) * MenuRowHeight - offset_;
  return {frame.left, top, frame.left + layout_.rowsWidth, top + MenuRowHeight};
}

MenuScrollBar MenuView::ScrollBar() const {
  if (!layout_.scrolls) return {};
  Rect bar{frame.left + layout_.rowsWidth, frame.top, frame.left + layout_.rowsWidth + MenuScrollBarWidth,
           frame.top + layout_.visibleHeight};
  return LayOutMenuScrollBar(bar, layout_.visibleHeight, layout_.rowsHeight, offset_);
}

// Drawing.

void MenuView::Draw(Canvas& canvas, const Rect& update, uint32_t) {
  Rect savedClip = CanvasGetClip(&canvas);
  // Limited to the rows' area as well, because a row scrolled halfway would otherwise paint past
  // its edge.
  Rect rows = RectIntersect(RowsArea(), update);
  if (!RectIsEmpty(rows)) {
    CanvasIntersectClip(&canvas, rows);
    size_t count = menu_ ? menu_->items.size() : 0;
    if (count == 0) {
      DrawMenuRow(canvas, RowsArea(), LookFirstRow | LookLastRow | LookDisabled);
    } else {
      // Starts at the first row touching the update: 20 pixels down at offset 40 gives 60 / 16 =
      // row 3, whose top is at 8.
      size_t first = size_t(std::max(0, rows.top - frame.top + offset_) / MenuRowHeight);
      for (size_t i = first; i < count && RowRect(i).top < rows.bottom; ++i) DrawRow(canvas, i);
    }
    CanvasSetClip(&canvas, savedClip);
  }
  if (layout_.scrolls && RectIntersects(ScrollBar().bar, update)) {
    CanvasIntersectClip(&canvas, RectIntersect(ScrollBar().bar, update));
    DrawScrollBar(canvas);
    CanvasSetClip(&canvas, savedClip);
  }
}

void MenuView::DrawRow(Canvas& canvas, size_t index) {
  const MenuItem& item = menu_->items[index];
  Rect row = RowRect(index);
  uint32_t state = 0;
  if (index == 0) state |= LookFirstRow;
  if (index + 1 == menu_->items.size()) state |= LookLastRow;
  if (item.IsSeparator()) {
    DrawMenuRow(canvas, row, state | LookSeparator);
    return;
  }
  if (item.flags & MenuFlagDisabled) state |= LookDisabled;
  if (int32_t(index) == highlighted_) state |= LookSelected;
  Rect text = DrawMenuRow(canvas, row, state);
  CanvasSetColour(&canvas, MenuRowTextColour(state));
  if (item.IsChecked()) {
    Rect mark{row.left + 3, row.top, text.left, row.bottom};
    DrawText(&canvas, item.textStyle, mark, &MenuCheckMark, 1, TextAlignMiddle);
  }
  std::string shortcut = MenuShortcutText(item);
  if (!shortcut.empty()) {
    Rect keys{text.left, row.top, row.right - 10, row.bottom};
    DrawText(&canvas, item.textStyle, keys, Bytes(shortcut), shortcut.size(), TextAlignRight | TextAlignMiddle);
    // The item's text gives up the shortcut's width and the gap, so a long text is shortened
    // before it reaches the keys.
    text.right -= TextWidth(item.textStyle, Bytes(shortcut), shortcut.size()) + 16;
  }
  DrawTextTruncated(&canvas, item.textStyle, text, Bytes(item.text), item.text.size(), TextAlignMiddle);
}

void MenuView::DrawScrollBar(Canvas& canvas) {
  MenuScrollBar bar = ScrollBar();
  DrawScrollTrack(canvas, bar.bar, LookVertical);
  if (!bar.hasParts) return;
  int32_t largest = layout_.rowsHeight - layout_.visibleHeight;
  auto arrow = [&](const Rect& rect, MenuScrollPart part) {
    uint32_t state = LookVertical;
    bool atEnd = part == MenuScrollUp ? offset_ <= 0 : offset_ >= largest;
    if (atEnd) state |= LookDisabled;
    // With a second pair two arrows stand for the same part, so the pointer's position tells which
    // of them looks pressed.
    if (track_ == Track::Step && trackedPart_ == part && overTrackedPart_ && RectContains(rect, lastPointer_))
      state |= LookPressed;
    DrawScrollButton(canvas, rect, part == MenuScrollUp ? ScrollArrowUp : ScrollArrowDown, state);
  };
  // Neighbouring parts overlap by one pixel row and the later one covers it, so the thumb comes
  // first and the outer arrows last.
  if (bar.hasThumb) DrawScrollThumb(canvas, bar.Thumb(), LookVertical | (track_ == Track::Thumb ? LookPressed : 0));
  if (bar.secondPair) {
    arrow(bar.SecondDownArrow(), MenuScrollDown);
    arrow(bar.SecondUpArrow(), MenuScrollUp);
  }
  arrow(bar.UpArrow(), MenuScrollUp);
  arrow(bar.DownArrow(), MenuScrollDown);
}

// Rows and the highlight.

int32_t MenuView::RowAt(Point point) const {
  if (!menu_ || !RectContains(RowsArea(), point)) return -1;
  // The inverse of RowRect: 30 pixels down at offset 20 is 50 / 16 = row 3. The test below rejects
  // the blank area of an empty menu.
  int32_t row = (point.y - frame.top + offset_) / MenuRowHeight;
  return size_t(row) < menu_->items.size() ? row : -1;
}

// Redraws just the row losing the highlight and the row gaining it; -1 means no row.
void MenuView::SetHighlight(int32_t row) {
  if (row == highlighted_) return;
  if (highlighted_ >= 0) InvalidateView(this, RowRect(size_t(highlighted_)));
  highlighted_ = row;
  if (row >= 0) InvalidateView(this, RowRect(size_t(row)));
}

void MenuView::FollowPointer(Point point) {
  int32_t row = RowAt(point);
  SetHighlight(row >= 0 && menu_->items[row].IsChoosable() ? row : -1);
}

// Tests from itself first, then moves on by direction. It does not wrap round: a start outside the
// items, or running off either end, gives -1.
int32_t MenuView::NextChoosable(int32_t from, int32_t direction) const {
  if (!menu_) return -1;
  for (int32_t i = from; i >= 0 && size_t(i) < menu_->items.size(); i += direction)
    if (menu_->items[i].IsChoosable()) return i;
  return -1;
}

void MenuView::ScrollTo(int32_t offset) {
  // The inner maximum keeps the limit at 0 when all rows fit.
  offset = std::clamp(offset, 0, std::max(0, layout_.rowsHeight - layout_.visibleHeight));
  if (offset == offset_) return;
  offset_ = offset;
  InvalidateWholeView(this);
}

// Scrolls by the least amount that shows the whole row: with 272 pixels visible at offset 0, row
// 17 ends at 288, so the offset becomes 16.
void MenuView::ScrollToShow(int32_t row) {
  int32_t top = row * MenuRowHeight;
  if (top < offset_)
    ScrollTo(top);
  else if (top + MenuRowHeight > offset_ + layout_.visibleHeight)
    ScrollTo(top + MenuRowHeight - layout_.visibleHeight);
}

// Choosing and dismissing. The handler may close or destroy the menu, so nothing of
// the menu is touched once it has been called.

void MenuView::Choose(size_t index, uint32_t modifiers) {
  PopupMenu* menu = menu_;
  if (!menu || index >= menu->items.size() || !menu->items[index].IsChoosable()) return;
  if (menu->style & PopupStyleSelection) SelectMenuItem(menu, int32_t(index));
  // Selecting may have changed the menu, so its existence and the index are checked again before
  // the items are read.
  if (!LiveMenus().Contains(menu) || index >= menu->items.size()) return;
  if (menu->style & PopupStyleCheck) ToggleMenuCheck(menu, index);
  const MenuItem& item = menu->items[index];
  ViewNotice notice;
  notice.view = menu;
  notice.command = item.command;
  notice.kind = NoticeAction;
  notice.argument = int32_t(index);
  notice.modifiers = modifiers;
  notice.argument2 = int32_t(item.value);
  MenuChoiceHandler handler = menu->handler;  // destroying the menu destroys its own
  if (handler) handler(notice);
}

void MenuView::Dismiss() {
  PopupMenu* menu = menu_;
  if (!menu) return;
  ViewNotice notice;
  notice.view = menu;
  notice.kind = NoticeMenuDismissed;
  notice.argument = -1;
  // Copied before CloseMenu, since the menu is not read after that call. The notice's argument of
  // -1 stands for no row.
  MenuChoiceHandler handler = menu->handler;
  CloseMenu(menu);
  if (handler) handler(notice);
}

// The mouse.

void MenuView::MouseDown(const MouseEvent& event) {
  View::MouseDown(event);
  if (!menu_) return;
  lastPointer_ = event.Where();
  MenuScrollBar bar = ScrollBar();
  if (layout_.scrolls && RectContains(bar.bar, event.Where())) {
    PressScrollBar(event, bar.PartAt(event.Where()));
    return;
  }
  FollowPointer(event.Where());
}

void MenuView::MouseUp(const MouseEvent& event) {
  View::MouseUp(event);
  if (!menu_) return;
  // Comes before the row tests, so that letting go of the thumb over a row does not choose that
  // row.
  if (track_ != Track::None) {
    // The end of a press on the scroll bar, wherever it happens.
    StopTracking();
    InvalidateView(this, ScrollBar().bar);
    return;
  }
  // The comparison is made on the screen because openPoint_ does not depend on where the menu's
  // window was placed.
  Point origin = owner ? owner->GetScreenOrigin() : Point{};
  Point screen{origin.x + event.x, origin.y + event.y};
  if (std::abs(screen.x - openPoint_.x) <= ReleaseSlop && std::abs(screen.y - openPoint_.y) <= ReleaseSlop) return;
  int32_t row = RowAt(event.Where());
  if (row >= 0 && menu_->items[row].IsChoosable()) {
    Choose(size_t(row), event.modifiers);
    return;
  }
  // A release on the bar that began elsewhere leaves the menu open. Anywhere else, including on a
  // separator or disabled row, it dismisses the menu.
  if (layout_.scrolls && RectContains(ScrollBar().bar, event.Where())) return;
  Dismiss();
}

void MenuView::MouseEnter(const MouseEvent& event) {
  View::MouseEnter(event);
  MouseMove(event);
}

void MenuView::MouseMove(const MouseEvent& event) {
  if (!menu_) return;
  lastPointer_ = event.Where();
  switch (track_) {
    case Track::Thumb: {
      MenuScrollBar bar = ScrollBar();
      ScrollTo(bar.OffsetForThumbAt(event.y - grabOffset_, layout_.rowsHeight - layout_.visibleHeight));
      return;
    }
    case Track::Step: {
      // Leaving the held part only pauses the stepping; the timer runs on, and coming back resumes
      // it.
      bool over = ScrollBar().PartAt(event.Where()) == trackedPart_;
      if (over != overTrackedPart_) {
        overTrackedPart_ = over;
        InvalidateView(this, ScrollBar().bar);
      }
      return;
    }
    case Track::None: FollowPointer(event.Where()); return;
  }
}

void MenuView::MouseLeave(const MouseEvent& event) {
  View::MouseLeave(event);
  // A thumb drag or held part goes on after the pointer has left the view.
  if (track_ == Track::None) SetHighlight(-1);
}

void MenuView::MouseWheel(const MouseEvent& event) {
  if (!menu_ || !layout_.scrolls) return;
  // A delta of 120 moves one row towards the start. Smaller deltas can leave the offset between
  // rows: 60 moves 8 pixels.
  ScrollTo(offset_ - event.wheelDelta * MenuRowHeight / 120);
  // The rows have moved under a resting pointer, so the highlight is worked out again.
  FollowPointer(event.Where());
}

// The scroll bar.

void MenuView::PressScrollBar(const MouseEvent& event, MenuScrollPart part) {
  MenuScrollBar bar = ScrollBar();
  bool byPage = ByPage(event.modifiers, event.button);
  SetHighlight(-1);
  switch (part) {
    // Nothing is tracked, so the release is handled by the ordinary rules of MouseUp.
    case MenuScrollNone: return;
    case MenuScrollThumb: break;
    case MenuScrollPageUp:
    case MenuScrollPageDown:
      if (byPage) {
        step_ = part == MenuScrollPageUp ? -layout_.visibleHeight : layout_.visibleHeight;
        break;
      }
      // A plain press on the track puts the thumb's middle under the pointer and
      // drags it from there.
      grabOffset_ = bar.ThumbLength() / 2;
      ScrollTo(bar.OffsetForThumbAt(event.y - grabOffset_, layout_.rowsHeight - layout_.visibleHeight));
      track_ = Track::Thumb;
      InvalidateView(this, bar.bar);
      return;
    case MenuScrollUp:
    case MenuScrollDown: {
      int32_t amount = byPage ? layout_.visibleHeight : MenuRowHeight;
      step_ = part == MenuScrollUp ? -amount : amount;
      break;
    }
  }
  if (part == MenuScrollThumb) {
    // Remembers where on the thumb it was gripped, so that it does not jump at the first movement.
    grabOffset_ = event.y - bar.thumbTop;
    track_ = Track::Thumb;
    InvalidateView(this, bar.bar);
    return;
  }
  track_ = Track::Step;
  trackedPart_ = part;
  overTrackedPart_ = true;
  // The first step happens at once, the next after 200 ms and the later ones every 35 ms. The
  // timer is made on first use and then reused.
  Step();
  if (repeat_)
    TimerRestart(repeat_, RepeatDelayMs, false);
  else
    repeat_ = TimerStart(&MenuView::RepeatFired, this, RepeatDelayMs, false);
  InvalidateView(this, bar.bar);
}

void MenuView::Step() {
  // A page part repeats only until the thumb has come under the pointer.
  if (trackedPart_ == MenuScrollPageUp || trackedPart_ == MenuScrollPageDown)
    overTrackedPart_ = ScrollBar().PartAt(lastPointer_) == trackedPart_;
  // step_ is signed, and ScrollTo stops it at either end.
  if (overTrackedPart_) ScrollTo(offset_ + step_);
}

void MenuView::RepeatFired(void* context, Timer* timer) {
  auto* view = static_cast<MenuView*>(context);
  // Ignores a firing that comes after the press has ended or become a thumb drag.
  if (view->track_ != Track::Step) return;
  view->Step();
  // The first repeat waits longer, so that a click scrolls by exactly one step.
  TimerRestart(timer, RepeatIntervalMs, true);
}

// Stops the timer but keeps it for the next press; the destructor gets rid of it. Callers redraw
// the bar themselves where needed.
void MenuView::StopTracking() {
  track_ = Track::None;
  trackedPart_ = MenuScrollNone;
  if (repeat_) TimerStop(repeat_);
}

// The keys.

void MenuView::KeyDown(const KeyEvent& event) { Key(event); }

void MenuView::KeyRepeat(const KeyEvent& event) { Key(event); }

void MenuView::Key(const KeyEvent& event) {
  if (!menu_) return;
  if (event.keyCode == KeyEscape) {
    Dismiss();
    return;
  }
  int32_t last = int32_t(menu_->items.size()) - 1;
  bool toEnd = event.modifiers & (ModControl | ModCommand | ModControlOrCommand);
  int32_t target = -1;
  switch (event.keyCode) {
    case tandrel::KeyUp:
    case KeyLeft:
      // With no highlight, Up also goes to the first choosable row; otherwise the search starts
      // just above the current one.
      target = toEnd || highlighted_ < 0 ? NextChoosable(0, 1) : NextChoosable(highlighted_ - 1, -1);
      break;
    // Qualified because the member function KeyDown hides the key code of that name.
    case tandrel::KeyDown:
    case KeyRight:
      // With no highlight the search starts at row 0 itself, so the first row is not skipped.
      target = toEnd ? NextChoosable(last, -1) : NextChoosable(highlighted_ < 0 ? 0 : highlighted_ + 1, 1);
      break;
    case KeyHome: target = NextChoosable(0, 1); break;
    case KeyEnd: target = NextChoosable(last, -1); break;
    case KeyReturn:
    case KeyPadEnter:
      // Without a highlighted row Return does nothing and the menu stays open.
      if (highlighted_ >= 0) Choose(size_t(highlighted_), event.modifiers);
      return;
    default: return;
  }
  // At the first or last choosable row the highlight stays where it is.
  if (target < 0) return;
  SetHighlight(target);
  // Rows that cannot be chosen are passed over, so the target may lie several rows outside the
  // visible part.
  ScrollToShow(target);
}

}  // namespace tandrel
