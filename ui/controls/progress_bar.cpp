/*
 * Turns a done and total pair into a filled width and a percentage, and repaints only what
 * differs. ComputeProgressFill does the arithmetic for both Draw and SetProgress, so the
 * invalidated area is worked out from the same figures that are drawn. DigitsRect and InteriorRect
 * locate the two parts of a 13-pixel strip centred in the frame.
 */
#include "ui/controls/progress_bar.h"

#include <algorithm>

#include "base/error.h"
#include "ui/controls/control_state.h"
#include "ui/look/control_look.h"

namespace tandrel {

namespace {

constexpr int32_t StripHeight = 13;
constexpr int32_t DigitsWidth = 14;
constexpr int32_t MinWidth = 17;

// a * b / c rounded to nearest, in 128 bits so that no 64-bit product overflows.
uint64_t ScaleRounded(uint64_t a, uint64_t b, uint64_t c) {
  // Adding half of c before dividing rounds to nearest: 100 * 2 / 3 becomes 201 / 3 = 67. The
  // divisor must not be 0.
  unsigned __int128 product = static_cast<unsigned __int128>(a) * b + c / 2;
  return static_cast<uint64_t>(product / c);
}

}  // namespace

ProgressFill ComputeProgressFill(int32_t interiorWidth, uint64_t done, uint64_t total) {
  uint64_t width = static_cast<uint64_t>(std::max(interiorWidth, 0));
  // A total of 0 counts as no progress, which also keeps the division below from dividing by zero.
  if (done == 0 || total == 0) return {};
  if (done >= total) return {static_cast<int32_t>(width), 100};
  ProgressFill fill;
  fill.width = static_cast<int32_t>(std::min(ScaleRounded(width, done, total), width));
  // Unfinished work never shows 100: 999 of 1000 rounds to 100 and is held at 99.
  fill.percent = static_cast<uint32_t>(std::min<uint64_t>(ScaleRounded(100, done, total), 99));
  return fill;
}

const ViewClass& ProgressBar::Class() {
  static const ViewClass viewClass{FourCC("PRGS"), "ProgressBar", &MakeViewOf<ProgressBar>};
  return viewClass;
}

ProgressFill ProgressBar::Fill() const {
  return ComputeProgressFill(ProgressInteriorWidth(RectWidth(frame)), done, total);
}

Rect ProgressBar::DigitsRect() const {
  // A frame 21 pixels high puts the strip 4 pixels below its top.
  int32_t top = frame.top + (RectHeight(frame) - StripHeight) / 2;
  return {frame.left, top, frame.left + DigitsWidth, top + StripHeight};
}

Rect ProgressBar::InteriorRect() const {
  int32_t top = frame.top + (RectHeight(frame) - StripHeight) / 2;
  int32_t right = frame.left + std::max(RectWidth(frame), MinWidth);
  // The interior starts 2 pixels after the digits and leaves 2 pixels at the other sides, so it is
  // 9 pixels high.
  return {frame.left + DigitsWidth + 2, top + 2, right - 2, top + StripHeight - 2};
}

void ProgressBar::Draw(Canvas& canvas, const Rect&, uint32_t) {
  ProgressFill fill = Fill();
  DrawProgressBar(canvas, frame, ControlLookState(*this) & LookDisabled, fill.width, fill.percent);
}

void ProgressBar::StateChanged(uint16_t, uint16_t) { UpdateDimmed(*this); }

ProgressBar* CreateProgressBar(ViewOwner* owner, const Rect& frame, uint32_t options) {
  auto* bar = CreateView<ProgressBar>(owner, frame, options);
  UpdateDimmed(*bar);
  return bar;
}

void SetProgress(ProgressBar* bar, uint64_t done, uint64_t total) {
  if (!bar) RaiseError(ErrInvalidValue);
  if (bar->done == done && bar->total == total) return;
  // The old fill has to be taken before done and total are overwritten, or there would be nothing
  // to compare with.
  ProgressFill before = bar->Fill();
  bar->done = done;
  bar->total = total;
  ProgressFill after = bar->Fill();
  if (before.percent != after.percent) {
    InvalidateView(bar, bar->DigitsRect());
  }
  if (before.width != after.width) {
    Rect interior = bar->InteriorRect();
    // Ordering the two widths handles progress that goes backwards as well. With an interior of
    // 100 and a total of 1000, going from 500 to 520 repaints columns 50 to 52.
    int32_t from = std::min(before.width, after.width), to = std::max(before.width, after.width);
    InvalidateView(bar, Rect{interior.left + from, interior.top, interior.left + to, interior.bottom});
  }
}

}  // namespace tandrel
