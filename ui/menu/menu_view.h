// The content of an open pop-up menu: its rows, drawn through the control look, and
// the scroll bar of a menu taller than its work area. It follows the pointer with the
// highlight, chooses on a release over a row (but not within 4 pixels of where the
// menu was opened), moves the highlight with the keys, scrolls by the arrows with a
// repeat timer, by the thumb and by the wheel. It never waits for the mouse: the
// window layer gives it the button state through the capture.
#pragma once

#include <cstdint>

#include "ui/menu/menu_geometry.h"
#include "ui/menu/menu_scroll_bar.h"
#include "ui/menu/popup_menu.h"
#include "ui/view/view.h"

namespace tandrel {

struct Timer;

class MenuView : public View {
 public:
  static const ViewClass& Class();
  ~MenuView() override;

  // Called once by the menu window after creation; openPoint is on the screen.
  void Start(PopupMenu* menu, const MenuLayout& layout, Point openPoint);
  // The menu lets go of its window: nothing is chosen or scrolled any more.
  void Detach();
  // The items changed while open: the highlight is checked and everything repainted.
  void ItemsChanged();
  // Escape, a press elsewhere, a close request: the handler gets kind 10.
  void Dismiss();
  void Key(const KeyEvent& event);

  int32_t Highlighted() const { return highlighted_; }
  int32_t ScrollOffset() const { return offset_; }
  const MenuLayout& Layout() const { return layout_; }
  // Where the rows and the scroll bar lie, in the view's owner coordinates.
  Rect RowsArea() const;
  Rect RowRect(size_t index) const;
  MenuScrollBar ScrollBar() const;

  void Destroy() override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseUp(const MouseEvent& event) override;
  void MouseEnter(const MouseEvent& event) override;
  void MouseMove(const MouseEvent& event) override;
  void MouseLeave(const MouseEvent& event) override;
  void MouseWheel(const MouseEvent& event) override;
  void KeyDown(const KeyEvent& event) override;
  void KeyRepeat(const KeyEvent& event) override;

 private:
  enum class Track { None, Step, Thumb };

  void DrawRow(Canvas& canvas, size_t index);
  void DrawScrollBar(Canvas& canvas);
  int32_t RowAt(Point point) const;
  void SetHighlight(int32_t row);
  void FollowPointer(Point point);
  // The next choosable row from `from` in steps of `direction`, or -1.
  int32_t NextChoosable(int32_t from, int32_t direction) const;
  void ScrollTo(int32_t offset);
  void ScrollToShow(int32_t row);
  void Choose(size_t index, uint32_t modifiers);
  void PressScrollBar(const MouseEvent& event, MenuScrollPart part);
  void Step();
  void StopTracking();
  static void RepeatFired(void* context, Timer* timer);

  PopupMenu* menu_ = nullptr;  // null once detached
  MenuLayout layout_;
  Point openPoint_;
  int32_t highlighted_ = -1;
  int32_t offset_ = 0;
  Track track_ = Track::None;
  MenuScrollPart trackedPart_ = MenuScrollNone;
  bool overTrackedPart_ = false;
  int32_t step_ = 0;        // pixels per repeat, negative towards the first row
  int32_t grabOffset_ = 0;  // thumb drag: pointer less the thumb's top
  Point lastPointer_;
  Timer* repeat_ = nullptr;
};

}  // namespace tandrel
