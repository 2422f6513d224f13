/*
 * Two small views filled from template data: one draws an icon chosen by number in its frame, the
 * other stays hidden and just holds two values. In both, data too short for the fields leaves them
 * as they were.
 */
#include "ui/controls/standard_icon.h"

#include "ui/controls/control_state.h"
#include "ui/look/part_drawing.h"

namespace tandrel {

const ViewClass& StandardIcon::Class() {
  static const ViewClass viewClass{FourCC("SIKN"), "StandardIcon", &MakeViewOf<StandardIcon>};
  return viewClass;
}

void StandardIcon::Init(const uint8_t* data, size_t length) {
  ClassData d(data, length);
  if (d.Has(0, 4)) icon = d.U32(0);
}

void StandardIcon::Draw(Canvas& canvas, const Rect&, uint32_t) { DrawIcon(icon, canvas, frame); }

StandardIcon* CreateStandardIcon(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t icon) {
  auto* view = CreateView<StandardIcon>(owner, frame, options);
  view->icon = icon;
  return view;
}

const ViewClass& PlaceholderView::Class() {
  static const ViewClass viewClass{FourCC("HOLD"), "PlaceholderView", &MakeViewOf<PlaceholderView>};
  return viewClass;
}

void PlaceholderView::Init(const uint8_t* data, size_t length) {
  // Whatever the record says, a placeholder is never shown.
  SetVisible(this, false);
  ClassData d(data, length);
  // Hiding comes before this test, so even a record too short for both values gives a hidden view.
  if (!d.Has(0, 8)) return;
  values[0] = d.U32(0);
  values[1] = d.U32(4);
}

}  // namespace tandrel
