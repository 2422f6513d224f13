/*
 * Holds one byte for each row, 1 when selected, and turns mouse and key events into changes of
 * that selection. The selection methods answer whether something changed and repaint the rows
 * concerned; the input methods pass that answer to Changed, which decides whether to report it, so
 * direct calls stay silent. selectedCount_ has to match the number of set bytes, because the
 * searches rely on it to stop early. Row -1 stands for no row.
 */
#include "ui/text/row_list.h"

#include <algorithm>
#include <cstdlib>

#include "base/error.h"
#include "ui/look/look_state.h"
#include "ui/view/key_codes.h"

namespace tandrel {

namespace {
constexpr uint32_t ControlKeys = ModControl | ModCommand | ModControlOrCommand;
}

// The height is forced above zero because RowAt and Draw divide by it.
RowList::RowList(const Rect& frame, int32_t rowHeight, uint32_t options)
    : frame_(frame), rowHeight_(rowHeight > 0 ? rowHeight : 16), options_(options) {}

int32_t RowList::ContentHeight() const {
  int64_t h = int64_t{RowCount()} * rowHeight_ + ((options_ & RowExtraPixel) ? 1 : 0);
  return static_cast<int32_t>(std::min<int64_t>(h, INT32_MAX));
}

void RowList::CheckRow(int32_t row) const {
  if (row < 0 || row >= RowCount()) RaiseError(ErrOutOfRange);
}

void RowList::SetRowCount(int32_t count) {
  if (count < 0) RaiseError(ErrInvalidValue);
  // Rows come and go at the end: from 10 rows to 7, rows 7 to 9 are deleted.
  if (count < RowCount()) DeleteRows(count, RowCount() - count);
  else InsertRows(RowCount(), count - RowCount());
}

void RowList::InsertRows(int32_t at, int32_t count) {
  if (count < 0 || at < 0 || at > RowCount()) RaiseError(ErrOutOfRange);
  if (count == 0) return;
  selected_.insert(selected_.begin() + at, static_cast<size_t>(count), 0);
  // Rows at or after the insertion move down: with 2 rows inserted at 3, an anchor at 5 becomes 7.
  // A -1 is left alone because at is never negative.
  if (highlighted_ >= at) highlighted_ += count;
  if (anchor_ >= at) anchor_ += count;
  if (onRepaint) onRepaint({frame_.left, RowRect(at).top, frame_.right, INT32_MAX});
}

void RowList::DeleteRows(int32_t at, int32_t count) {
  if (count < 0 || at < 0 || at > RowCount() || count > RowCount() - at) RaiseError(ErrOutOfRange);
  if (count == 0) return;
  // The deleted rows leave the count first, while their bytes can still be read.
  for (int32_t i = at; i < at + count; ++i) selectedCount_ -= selected_[static_cast<size_t>(i)];
  selected_.erase(selected_.begin() + at, selected_.begin() + at + count);
  // With rows 3 and 4 deleted, 7 becomes 5 and 4 becomes -1.
  auto shift = [&](int32_t& row) {
    if (row >= at + count) row -= count;
    else if (row >= at) row = -1;
  };
  shift(highlighted_);
  shift(anchor_);
  shift(pressedRow_);
  // Everything below moves up, and the space after the new last row needs repainting too, so the
  // rectangle runs on to INT32_MAX.
  if (onRepaint) onRepaint({frame_.left, RowRect(at).top, frame_.right, INT32_MAX});
}

bool RowList::IsSelected(int32_t row) const {
  return row >= 0 && row < RowCount() && selected_[static_cast<size_t>(row)];
}

int32_t RowList::SelectedRow() const {
  if (selectedCount_ == 0) return -1;
  auto it = std::find(selected_.begin(), selected_.end(), 1);
  return static_cast<int32_t>(it - selected_.begin());
}

std::vector<int32_t> RowList::SelectedRows() const {
  std::vector<int32_t> rows;
  for (size_t i = 0; i < selected_.size() && rows.size() < static_cast<size_t>(selectedCount_); ++i)
    if (selected_[i]) rows.push_back(static_cast<int32_t>(i));
  return rows;
}

bool RowList::SelectOnly(int32_t row) {
  if (row != -1) CheckRow(row);
  if (row == -1 ? selectedCount_ == 0 : (selectedCount_ == 1 && selected_[static_cast<size_t>(row)])) {
    // An unchanged selection still moves the anchor, so a later Shift click extends from this row.
    anchor_ = row;
    return false;
  }
  // SelectedRows returns a copy, made while selectedCount_ still holds, so the bytes can be
  // cleared in the loop.
  for (int32_t r : SelectedRows()) {
    selected_[static_cast<size_t>(r)] = 0;
    RepaintRow(r);
  }
  selectedCount_ = 0;
  if (row >= 0) {
    selected_[static_cast<size_t>(row)] = 1;
    selectedCount_ = 1;
    RepaintRow(row);
  }
  anchor_ = row;
  return true;
}

bool RowList::Toggle(int32_t row) {
  CheckRow(row);
  if (options_ & RowSingleSelection) return SelectOnly(IsSelected(row) ? -1 : row);
  uint8_t& s = selected_[static_cast<size_t>(row)];
  s = !s;
  selectedCount_ += s ? 1 : -1;
  anchor_ = row;
  RepaintRow(row);
  return true;
}

bool RowList::SelectRange(int32_t from, int32_t to) {
  CheckRow(from);
  CheckRow(to);
  if (options_ & RowSingleSelection) return SelectOnly(to);
  if (from > to) std::swap(from, to);
  bool changed = false;
  for (int32_t r = 0; r < RowCount(); ++r) {
    uint8_t want = r >= from && r <= to;
    if (selected_[static_cast<size_t>(r)] == want) continue;
    selected_[static_cast<size_t>(r)] = want;
    selectedCount_ += want ? 1 : -1;
    RepaintRow(r);
    changed = true;
  }
  return changed;
}

void RowList::SetHighlighted(int32_t row) {
  // Takes a row out of range as none instead of raising an error.
  if (row < -1 || row >= RowCount()) row = -1;
  if (row == highlighted_) return;
  RepaintRow(highlighted_);
  highlighted_ = row;
  RepaintRow(highlighted_);
}

Rect RowList::RowRect(int32_t row) const {
  int64_t top = int64_t{frame_.top} + int64_t{row} * rowHeight_;
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  return {frame_.left, clamp(top), frame_.right, clamp(top + rowHeight_)};
}

int32_t RowList::RowAt(Point point) const {
  // The test against the top has to come before the division, which rounds toward zero and would
  // give row 0 for a point one pixel above.
  if (point.x < frame_.left || point.x >= frame_.right || point.y < frame_.top) return -1;
  int64_t row = (int64_t{point.y} - frame_.top) / rowHeight_;
  return row < RowCount() ? static_cast<int32_t>(row) : -1;
}

void RowList::RepaintRow(int32_t row) const {
  if (row >= 0 && row < RowCount() && onRepaint) onRepaint(RowRect(row));
}

void RowList::Changed(bool changed, uint32_t modifiers) {
  if (changed && (options_ & RowNotifySelection) && onAction) onAction(3, -1, modifiers);
}

void RowList::MouseDown(const MouseEvent& event) {
  if (options_ & RowInert) return;
  int32_t row = RowAt(event.Where());
  bool control = event.modifiers & ControlKeys;
  // Returns without starting to track, so the release does not act on a row. With this option a
  // Control press never reaches Toggle below.
  if ((options_ & RowContextClicks) && (control || event.button == 2)) {
    // A context click selects the row it is on (unless already selected) or clears.
    if (row < 0) Changed(ClearSelection(), event.modifiers);
    else if (!IsSelected(row)) Changed(SelectOnly(row), event.modifiers);
    if (onContextClick) onContextClick(row, event);
    return;
  }
  if (event.button != 1) return;
  tracking_ = true;
  pressedRow_ = row;
  pressPoint_ = event.Where();
  dragReported_ = false;
  bool changed;
  if (row < 0) {
    changed = ClearSelection();
  } else if (options_ & RowSingleSelection) {
    changed = SelectOnly(row);
  } else if ((event.modifiers & ModShift) && anchor_ >= 0) {
    // Ranges stay tied to the anchor: from 5, Shift on 2 selects 2 to 5, then Shift on 8 selects 5
    // to 8 and drops 2 to 4.
    int32_t keep = anchor_;
    changed = SelectRange(keep, row);
    anchor_ = keep;
  } else if (control) {
    changed = Toggle(row);
  } else {
    changed = SelectOnly(row);
  }
  if (options_ & RowHighlightTracked) SetHighlighted(row);
  Changed(changed, event.modifiers);
  if (row >= 0 && (options_ & RowDoubleClickOpens) && (event.modifiers & ModDoubleClick) && onAction)
    onAction(5, row, event.modifiers);
}

void RowList::MouseMove(const MouseEvent& event) {
  if (options_ & RowInert) return;
  int32_t row = RowAt(event.Where());
  if ((options_ & RowHighlightTracked) && (tracking_ || (options_ & RowClickActs))) SetHighlighted(row);
  // The distance is the sum of both axes, so 2 across and 1 down starts a drag, while 1 and 1 does
  // not. The pressed row is reported, whichever row is under the mouse by then.
  if (tracking_ && (options_ & RowDraggable) && pressedRow_ >= 0 && !dragReported_ &&
      std::abs(event.x - pressPoint_.x) + std::abs(event.y - pressPoint_.y) >= 3) {
    dragReported_ = true;
    if (onDrag) onDrag(pressedRow_, event);
  }
}

void RowList::MouseUp(const MouseEvent& event) {
  if (!tracking_ || event.button != 1) return;
  tracking_ = false;
  int32_t row = RowAt(event.Where());
  if (!(options_ & RowClickActs)) SetHighlighted(-1);
  // Acts on the row under the release, which can differ from the pressed one; a release away from
  // the rows does not act.
  if ((options_ & RowClickActs) && row >= 0 && onAction) onAction(1, row, event.modifiers);
}

bool RowList::Key(const KeyEvent& event) {
  if (options_ & RowInert) return false;
  int32_t count = RowCount();
  bool control = event.modifiers & ControlKeys;
  int32_t current = SelectedRow();
  // -2 means that the key moves nothing. -1 cannot serve, because End on an empty list gives count
  // - 1 = -1.
  int32_t to = -2;
  switch (event.keyCode) {
    case KeyUp:
    case KeyLeft:
      to = control ? 0 : (current < 0 ? 0 : std::max(current - 1, 0));
      break;
    case KeyDown:
    case KeyRight:
      // With several rows selected, the move starts from the first: from 2 to 5, Down selects 3
      // alone.
      to = control ? count - 1 : (current < 0 ? 0 : std::min(current + 1, count - 1));
      break;
    case KeyHome:
      to = 0;
      break;
    case KeyEnd:
      to = count - 1;
      break;
    case KeyReturn:
    case KeyPadEnter:
      if (!ActsOnRows()) break;
      if (onAction) onAction(7, selectedCount_ > 1 ? -1 : current, event.modifiers);
      return true;
    default:
      break;
  }
  if (to == -2) {
    if (onKey) onKey(event);
    return false;
  }
  // An empty list still uses up the key; SelectOnly would refuse row 0.
  if (count == 0) return true;
  Changed(SelectOnly(to), event.modifiers);
  return true;
}

void RowList::Draw(Canvas& canvas, const Rect& update) const {
  if (!onDrawRow || RowCount() == 0) return;
  int32_t first = static_cast<int32_t>(std::max<int64_t>((int64_t{update.top} - frame_.top) / rowHeight_, 0));
  // The bottom is exclusive, hence the -1: an update from 40 to 80 with rows of 16 draws rows 2 to
  // 4.
  int64_t last = (int64_t{update.bottom} - frame_.top - 1) / rowHeight_;
  last = std::min<int64_t>(last, RowCount() - 1);
  for (int32_t row = first; row <= last; ++row) {
    uint32_t state = (IsSelected(row) ? LookSelected : 0) | (row == highlighted_ ? LookPressed : 0) |
                     ((alternateRows && (row & 1)) ? LookAlternate : 0);
    onDrawRow(canvas, RowRect(row), row, state);
  }
}

}  // namespace tandrel
