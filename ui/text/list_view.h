// The list view "LSTS": rows that the application draws, in a scrolled frame with
// optional scroll bars and header strips. The view forwards its events to its
// scroller and its row list and turns their reports into notices carrying the row:
// kind 1 acted, 3 selection changed, 5 opened, 6 a context-menu choice, 7 Return.
// The application derives its own list class and draws the rows in DrawRow.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/text/list_context_menu.h"
#include "ui/text/row_list.h"
#include "ui/text/scroller.h"
#include "ui/view/view.h"

namespace tandrel {

class ViewOwner;

class ListView : public View {
 public:
  ListView();
  ~ListView() override;
  static const ViewClass& Class();

  void Configure(uint32_t scrollerOptions, int32_t rowHeight, uint32_t listOptions);
  RowList& Rows() { return *rows_; }
  Scroller& GetScroller() { return *scroller_; }

  // Rows and selection.
  void SetRowCount(int32_t count);
  void InsertRows(int32_t at, int32_t count);
  void DeleteRows(int32_t at, int32_t count);
  void SelectRow(int32_t row);  // -1 clears; no notice
  int32_t SelectedRow() const { return rows_->SelectedRow(); }
  std::vector<int32_t> SelectedRows() const { return rows_->SelectedRows(); }
  void ScrollRowIntoView(int32_t row);
  void RepaintRow(int32_t row);

  // Draws one row (owner coordinates); the default draws the row's background and
  // then calls onDrawRow. state: LookSelected, LookPressed, LookAlternate, LookFocused.
  virtual void DrawRow(Canvas& canvas, const Rect& rect, int32_t row, uint32_t state);
  virtual void DrawHeader(Canvas& canvas, const Rect& strip, HeaderEdge edge);
  std::function<void(Canvas&, const Rect& rowFace, int32_t row, uint32_t state)> onDrawRow;
  std::function<void(ListView&, const KeyEvent&)> onKey;
  std::function<void(ListView&, int32_t row, const MouseEvent&)> onDrag;
  // Fills the context menu for the row (-1 away from the rows); true opens it.
  std::function<bool(ListView&, ContextMenu& menu, int32_t row, uint32_t modifiers)> onContextMenu;

  // View hooks.
  void FrameChanged(const Rect& oldFrame, const Rect& newFrame) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseUp(const MouseEvent& event) override;
  void MouseMove(const MouseEvent& event) override;
  void MouseLeave(const MouseEvent& event) override;
  void MouseWheel(const MouseEvent& event) override;
  void KeyDown(const KeyEvent& event) override;
  void KeyRepeat(const KeyEvent& event) override;
  ViewSize GetSize() override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

 private:
  void Wire();
  void Layout();
  void UpdateContentSize();
  void Report(uint32_t kind, int32_t row, uint32_t modifiers);
  void OpenContextMenu(int32_t row, const MouseEvent& event);

  std::unique_ptr<Scroller> scroller_;
  std::unique_ptr<RowList> rows_;
  Point pressPoint_;  // owner coordinates: where a context menu opens
};

// A list view of class T (ListView or one derived from it), unselected.
template <class T = ListView>
T* CreateListView(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t command, uint32_t scrollerOptions,
                  int32_t rowHeight, uint32_t listOptions) {
  T* list = CreateView<T>(owner, frame, options);
  list->command = command;
  list->Configure(scrollerOptions, rowHeight, listOptions);
  return list;
}

// null raises ErrInvalidValue; a view that is gone or no list view ErrInvalidObject.
ListView& CheckedListView(View* view);

}  // namespace tandrel
