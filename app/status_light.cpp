#include "app/status_light.h"

#include "ui/look/control_look.h"

namespace tandrel {

const ViewClass& StatusLight::Class() {
  static const ViewClass viewClass{FourCC("MyLI"), "StatusLight", &MakeViewOf<StatusLight>};
  return viewClass;
}

// No appearance carries a light image of its own: the built-in lamp, tinted.
void StatusLight::Draw(Canvas& canvas, const Rect&, uint32_t) { DrawStatusLight(canvas, frame, state_); }

void StatusLight::SetState(uint8_t state) {
  if (state == state_) return;
  state_ = state;
  InvalidateWholeView(this);
}

StatusLight* CreateStatusLight(ViewOwner* owner, const Rect& frame, uint32_t options, uint8_t state) {
  auto* light = CreateView<StatusLight>(owner, frame, options);
  light->SetState(state);
  return light;
}

}  // namespace tandrel
