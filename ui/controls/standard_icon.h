// The standard icon "SIKN": icon number n of the appearance, centred in the frame.
// No input.
#pragma once

#include <cstdint>

#include "ui/view/view.h"

namespace tandrel {

class StandardIcon : public View {
 public:
  static const ViewClass& Class();
  // Template data: the icon number (4).
  void Init(const uint8_t* data, size_t length) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;

  uint32_t icon = 0;
};

StandardIcon* CreateStandardIcon(ViewOwner* owner, const Rect& frame, uint32_t options, uint32_t icon);

// The placeholder "HOLD": always invisible, it only keeps two values for the program.
class PlaceholderView : public View {
 public:
  static const ViewClass& Class();
  // Template data: two 32-bit values (8).
  void Init(const uint8_t* data, size_t length) override;

  uint32_t values[2] = {0, 0};
};

}  // namespace tandrel
