// The main window's status light "MyLI": a small lamp that shows whether the program
// records and whether the last block it heard was above the silence threshold.
#pragma once

#include <cstdint>

#include "ui/view/view.h"

namespace tandrel {

class StatusLight : public View {
 public:
  static const ViewClass& Class();
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;

  uint8_t State() const { return state_; }
  // Repaints only when the state is a new one.
  void SetState(uint8_t state);

 private:
  uint8_t state_ = 1;
};

StatusLight* CreateStatusLight(ViewOwner* owner, const Rect& frame, uint32_t options, uint8_t state);

}  // namespace tandrel
