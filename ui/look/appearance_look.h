// The appearance as the window layer's look: window frames, their geometry and the
// background elements are drawn through the current appearance, and every change of
// appearance re-borders and repaints the open windows.
#pragma once

#include "ui/window/frame_look.h"

namespace tandrel {

class AppearanceFrameLook final : public FrameLook {
 public:
  FrameBorders Borders(uint32_t style) const override;
  Rect PartRect(int part, const Rect& window, uint32_t style) const override;
  void DrawFrame(Canvas& canvas, const FrameState& state) const override;
  void DrawGrowBox(Canvas& canvas, const Rect& box, const FrameState& state) const override;
};

// Installs the frame look, the background painter and the re-bordering on every
// change of appearance; called once at start-up, before the first window. Windows
// already open take the new borders at once.
void InstallAppearanceLook();

}  // namespace tandrel
