/*
 * Draws a dividing rule through the shared look; only a frame strictly taller than wide passes
 * LookVertical, so a square one is treated as horizontal.
 */
#include "ui/controls/separator.h"

#include "ui/look/control_look.h"

namespace tandrel {

const ViewClass& Separator::Class() {
  static const ViewClass viewClass{FourCC("SEPR"), "Separator", &MakeViewOf<Separator>};
  return viewClass;
}

void Separator::Draw(Canvas& canvas, const Rect&, uint32_t) {
  DrawSeparator(canvas, frame, RectHeight(frame) > RectWidth(frame) ? LookVertical : 0);
}

Separator* CreateSeparator(ViewOwner* owner, const Rect& frame, uint32_t options) {
  return CreateView<Separator>(owner, frame, options);
}

}  // namespace tandrel
