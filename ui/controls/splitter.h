// The splitter "SPRZ": a bar between two sides of views that the user drags to share
// the space between them, within each side's minimum and maximum size; a side may
// collapse to nothing when dragged to within 10 pixels of its far edge. A horizontal
// bar moves up and down (side A above), a vertical one left and right (side A left).
#pragma once

#include <array>
#include <cstdint>

#include "ui/view/view.h"

namespace tandrel {

// Splitter options.
enum : uint32_t {
  SplitterVertical = 0x1,
  SplitterCollapseA = 0x2,
  SplitterCollapseB = 0x4,
  SplitterDrawBar = 0x8,
};

constexpr size_t SplitterSideMax = 6;
constexpr int32_t SplitterCollapseReach = 10;

class Splitter : public View {
 public:
  static const ViewClass& Class();
  void FrameChanged(const Rect& oldFrame, const Rect& newFrame) override;
  void Draw(Canvas& canvas, const Rect& update, uint32_t extra) override;
  void MouseDown(const MouseEvent& event) override;
  void MouseMove(const MouseEvent& event) override;
  void MouseUp(const MouseEvent& event) override;

  // Moves the bar for a pointer position along its axis (owner coordinates) and lays
  // both sides out behind it.
  void Drag(int32_t pointer);

  std::array<View*, SplitterSideMax> sideA{};  // borrowed; the first is the one measured
  std::array<View*, SplitterSideMax> sideB{};
  uint32_t options = 0;
  uint16_t minA = 0, maxA = 0, minB = 0, maxB = 0;
  int16_t grab = 0;

 private:
  bool moving_ = false;  // the bar's own move does not run the limits again
};

Splitter* CreateSplitter(ViewOwner* owner, const Rect& frame, uint32_t options, View* sideA, View* sideB,
                         uint16_t minA, uint16_t maxA, uint16_t minB, uint16_t maxB, uint32_t splitterOptions);
// Adds a further view to side A (side 0) or B (side 1); false when that side is full.
// A null splitter or view raises ErrInvalidValue.
bool AddSplitterView(Splitter* splitter, int side, View* view);

}  // namespace tandrel
