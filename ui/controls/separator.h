// The separator "SEPR": a rule across its frame (upright when taller than wide).
// No input.
#pragma once

#include "ui/view/view.h"

namespace tandrel {

class Separator : public View {
 public:
  static const ViewClass& Class();
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
};

Separator* CreateSeparator(ViewOwner* owner, const Rect& frame, uint32_t options);

}  // namespace tandrel
