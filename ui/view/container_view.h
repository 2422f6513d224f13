// The container view "KNTR": holds child views in drawing order, routes mouse, key
// and drag events to them (hover, per-button capture, keyboard focus, Tab
// navigation, the Return and Escape commands) and moves them when its size changes.
#pragma once

#include <memory>
#include <vector>

#include "ui/view/view.h"
#include "ui/view/view_owner.h"

namespace tandrel {

// Key options of a container.
enum : uint32_t {
  KeyOptionReturnCommand = 0x1,  // Return (not only keypad Enter) sends the Return command
  KeyOptionTabMovesFocus = 0x2,
  KeyOptionDestroying = 0x4,
};

class ContainerView : public View, public ViewOwner {
 public:
  ContainerView();
  ~ContainerView() override;
  static const ViewClass& Class();

  // View hooks.
  void Init(const uint8_t* data, size_t length) override;
  void Destroy() override;
  ViewOwner* AsOwner() override { return this; }
  void FrameChanged(const Rect& oldFrame, const Rect& newFrame) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseUp(const MouseEvent& event) override;
  void MouseEnter(const MouseEvent& event) override;
  void MouseMove(const MouseEvent& event) override;
  void MouseLeave(const MouseEvent& event) override;
  void MouseWheel(const MouseEvent& event) override;
  void KeyDown(const KeyEvent& event) override;
  void KeyUp(const KeyEvent& event) override;
  void KeyRepeat(const KeyEvent& event) override;
  bool DragEnter(const DragEvent& event) override;
  bool DragOver(const DragEvent& event) override;
  void DragLeave(const DragEvent& event) override;
  bool Drop(const DragEvent& event) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  // ViewOwner, for the children.
  View* AddChild(std::unique_ptr<View> view) override;
  std::unique_ptr<View> RemoveChild(View* view) override;
  void ChildFrameChanged(View* child, const Rect& oldFrame, const Rect& newFrame) override;
  void InvalidateRect(const Rect& rect) override;
  void SendNotice(const ViewNotice& notice) override;
  Point GetScreenOrigin() override;
  bool SetFocusChild(View* child) override;
  View* FindById(uint32_t id) override;

  // The visible child under a point in this container's coordinates, last first.
  View* ChildAt(Point point);
  size_t ChildCount() const { return children_.size(); }
  View* Child(size_t index) const { return children_[index].get(); }
  bool Holds(const View* child) const;

  View* focusedChild = nullptr;
  View* hoveredChild = nullptr;
  View* dragTarget = nullptr;
  View* captured[3] = {};  // for mouse buttons 1, 2 and 3
  uint32_t returnCommand = 0;
  uint32_t escapeCommand = 0;
  uint32_t keyOptions = KeyOptionReturnCommand | KeyOptionTabMovesFocus;

 private:
  void DestroyChildren();
  void SetHovered(View* child, const MouseEvent& local);
  void MoveFocus(View* child);
  void FocusNext(bool backward);
  void RouteKey(const KeyEvent& event);

  std::vector<std::unique_ptr<View>> children_;
};

}  // namespace tandrel
