// The progress bar "PRGS": the percentage done as two digits (or the done mark at
// 100 %) and a bar filled in proportion, in a 13-pixel strip centred vertically.
// No input.
#pragma once

#include <cstdint>

#include "ui/view/view.h"

namespace tandrel {

struct ProgressFill {
  int32_t width = 0;     // filled pixels of the interior
  uint32_t percent = 0;  // 0 to 100; 100 only when done reaches total
};

// The fill of an interior that wide for done of total: nothing and 0 % when either
// is 0; below total, the width and percentage rounded to nearest, the percentage at
// most 99; otherwise full and 100 %. Exact for every 64-bit pair.
ProgressFill ComputeProgressFill(int32_t interiorWidth, uint64_t done, uint64_t total);

class ProgressBar : public View {
 public:
  static const ViewClass& Class();
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void StateChanged(uint16_t oldFlags, uint16_t newFlags) override;

  ProgressFill Fill() const;
  // The digits and the interior, in owner coordinates, for repainting only what changes.
  Rect DigitsRect() const;
  Rect InteriorRect() const;

  uint64_t done = 0;
  uint64_t total = 1000;
};

ProgressBar* CreateProgressBar(ViewOwner* owner, const Rect& frame, uint32_t options);
// Nothing when both are unchanged; otherwise only the changed digits and bar span
// are repainted. A null bar raises ErrInvalidValue.
void SetProgress(ProgressBar* bar, uint64_t done, uint64_t total);

}  // namespace tandrel
