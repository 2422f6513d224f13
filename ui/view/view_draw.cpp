// The drawing hooks of the base view and the container.
#include "ui/draw/canvas.h"
#include "ui/view/container_view.h"

namespace tandrel {

void View::Draw(Canvas& canvas, const Rect&, uint32_t) {
  // A placeholder that shows where a view without drawing of its own sits.
  Canvas* c = &canvas;
  CanvasSetColour(c, 0);
  CanvasFrameRect(c, frame, 1);
  CanvasLine(c, frame.left, frame.top, frame.right, frame.bottom, 1);
  CanvasLine(c, frame.right - 1, frame.top, frame.left - 1, frame.bottom, 1);
}

void ContainerView::Draw(Canvas& canvas, const Rect& update, uint32_t extra) {
  Canvas* c = &canvas;
  Rect local = RectOffset(update, -frame.left, -frame.top);
  Rect clip = RectOffset(CanvasGetClip(c), -frame.left, -frame.top);
  Rect area = RectIntersect(local, clip);
  if (RectIsEmpty(area)) return;
  Point origin = CanvasGetOrigin(c);
  Rect savedClip = CanvasGetClip(c);
  CanvasOffsetOrigin(c, frame.left, frame.top);
  // Copied: a child's drawing must not be able to pull the list from under us.
  std::vector<View*> list;
  for (auto& child : children_) list.push_back(child.get());
  for (View* child : list) {
    if (!LiveViews().Contains(child) || !child->IsVisible()) continue;
    Rect part = RectIntersect(child->frame, area);
    if (RectIsEmpty(part)) continue;
    CanvasSetClip(c, part);
    child->Draw(canvas, part, extra);
  }
  CanvasSetOrigin(c, origin.x, origin.y);
  CanvasSetClip(c, savedClip);
}

}  // namespace tandrel
