// The rows of lists and pop-up menus: how many, which are selected, which one is
// highlighted while the mouse tracks it, and the anchor for Shift extension; the
// mouse and key rules of choosing rows. Not a view: the list view (or a menu) gives
// it events in content coordinates and draws each visible row through a callback.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "ui/draw/canvas.h"
#include "ui/draw/geometry.h"
#include "ui/view/view_events.h"

namespace tandrel {

// Row list options.
enum : uint32_t {
  RowSingleSelection = 0x001,
  RowClickActs = 0x004,         // a click selects and acts at once (menus)
  RowHighlightTracked = 0x008,  // rows highlight while tracked
  RowContextClicks = 0x010,     // Control-click and right-click are reported apart
  RowDraggable = 0x020,
  RowNotifySelection = 0x080,   // each selection change sends kind 3
  RowDoubleClickOpens = 0x100,  // kind 5
  RowExtraPixel = 0x200,        // the list is one pixel taller than its rows
  RowInert = 0x400,             // ignores mouse and keys
};

class RowList {
 public:
  RowList(const Rect& frame, int32_t rowHeight, uint32_t options);

  uint32_t Options() const { return options_; }
  const Rect& Frame() const { return frame_; }
  void SetFrame(const Rect& frame) { frame_ = frame; }
  int32_t RowHeight() const { return rowHeight_; }
  int32_t RowCount() const { return static_cast<int32_t>(selected_.size()); }
  int32_t ContentHeight() const;

  // Rows; each keeps the selection of the rows that stay.
  void SetRowCount(int32_t count);
  void InsertRows(int32_t at, int32_t count);
  void DeleteRows(int32_t at, int32_t count);

  // Selection. Rows out of range are refused with ErrOutOfRange.
  bool IsSelected(int32_t row) const;
  int32_t SelectedRow() const;  // the first selected row, or -1
  std::vector<int32_t> SelectedRows() const;
  int32_t SelectionCount() const { return selectedCount_; }
  // Each answers whether the selection changed; none of them notifies.
  bool SelectOnly(int32_t row);  // -1 clears
  bool ClearSelection() { return SelectOnly(-1); }
  bool Toggle(int32_t row);
  bool SelectRange(int32_t from, int32_t to);
  int32_t Highlighted() const { return highlighted_; }
  void SetHighlighted(int32_t row);
  int32_t Anchor() const { return anchor_; }

  // Geometry, content coordinates.
  Rect RowRect(int32_t row) const;
  int32_t RowAt(Point point) const;  // -1 away from the rows

  // Input, content coordinates.
  void MouseDown(const MouseEvent& event);
  void MouseMove(const MouseEvent& event);
  void MouseUp(const MouseEvent& event);
  bool Key(const KeyEvent& event);

  // Draws the rows meeting the update rectangle through onDrawRow.
  void Draw(Canvas& canvas, const Rect& update) const;

  std::function<void(const Rect&)> onRepaint;
  // Odd rows drawn in the second row colour; off by default, the plain rows are calmer.
  bool alternateRows = false;
  // state: LookSelected, LookPressed for the highlighted row, LookAlternate for odd
  // rows when alternateRows is on.
  std::function<void(Canvas&, const Rect& rect, int32_t row, uint32_t state)> onDrawRow;
  // kind: 1 acted, 3 selection changed (row -1), 5 opened, 7 Return.
  std::function<void(uint32_t kind, int32_t row, uint32_t modifiers)> onAction;
  std::function<void(const KeyEvent&)> onKey;  // keys the list has no use for
  std::function<void(int32_t row, const MouseEvent&)> onDrag;
  // A Control-click or right-button press (option 0x010), after its selection step.
  std::function<void(int32_t row, const MouseEvent&)> onContextClick;

 private:
  void CheckRow(int32_t row) const;
  void RepaintRow(int32_t row) const;
  void Changed(bool changed, uint32_t modifiers);
  bool ActsOnRows() const { return options_ & (RowClickActs | RowDoubleClickOpens); }

  Rect frame_;
  int32_t rowHeight_;
  uint32_t options_;
  std::vector<uint8_t> selected_;
  int32_t selectedCount_ = 0;
  int32_t highlighted_ = -1;
  int32_t anchor_ = -1;
  // Tracking a press.
  bool tracking_ = false;
  int32_t pressedRow_ = -1;
  Point pressPoint_;
  bool dragReported_ = false;
};

}  // namespace tandrel
