// The interface through which a view reaches what holds it: a window (for its root
// view) or a container. Operations in their fixed order.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/draw/geometry.h"

namespace tandrel {

class View;
struct ViewNotice;

class ViewOwner {
 public:
  virtual ~ViewOwner() = default;

  // 1: takes a newly created view and holds it.
  virtual View* AddChild(std::unique_ptr<View> view) = 0;
  // 2: lets go of a view that is being destroyed; null when it is not held here.
  virtual std::unique_ptr<View> RemoveChild(View* view) = 0;
  // 3
  virtual void ChildFrameChanged(View* child, const Rect& oldFrame, const Rect& newFrame) = 0;
  // 4: rect in this owner's coordinates.
  virtual void InvalidateRect(const Rect& rect) = 0;
  // 5
  virtual void SendNotice(const ViewNotice& notice) = 0;
  // 6: screen position of this owner's coordinate origin.
  virtual Point GetScreenOrigin() = 0;
  // 7
  virtual Rect GetChildVisibleFrame(View* child);
  // 8: kept free.
  virtual void Reserved() {}
  // 9
  virtual bool SetFocusChild(View* child) = 0;
  // 10
  virtual View* FindById(uint32_t id) = 0;
};

}  // namespace tandrel
