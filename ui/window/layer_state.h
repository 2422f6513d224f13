// The window layer's program-wide state, shared by its own source files only.
#pragma once

#include <string>
#include <vector>

#include "ui/view/view_events.h"
#include "ui/window/platform_window.h"

namespace tandrel {

enum class Tracking { None, Drag, Resize, Box };

struct LayerState {
  ScreenBackend* backend = nullptr;
  std::vector<PlatformWindow*> windows;     // in stacking order, the topmost last
  std::vector<PlatformWindow*> transients;  // shown transient windows
  PlatformWindow* capture = nullptr;        // content holding the mouse
  // Content whose press handed the mouse on to another window (a menu opened by the
  // press): it still hears the release, so its views let go of the press.
  PlatformWindow* captureLender = nullptr;
  PlatformWindow* hovered = nullptr;
  Tracking tracking = Tracking::None;
  PlatformWindow* tracked = nullptr;
  Point grabOffset;  // drag: pointer less the window's top-left; resize: bottom-right less pointer
  int trackedPart = PartNone;
  uint8_t trackedButton = 0;
  PlatformWindow* dragAccepting = nullptr;
  std::string programName;
  std::string paletteName;
  uint32_t pointer = 1;
};

LayerState& WindowLayer();
ScreenBackend& Backend();

// Runs the window's event function inside the dispatch guard. Returns false when the
// window is gone afterwards.
bool DispatchWindowEvent(PlatformWindow* window, const ViewEvent& event);
PlatformWindow* FindByBackendId(BackendWindowId id);
void RecomputeStatus(PlatformWindow* window);
// Gives the window the keyboard focus, taking it from the window that had it.
void GiveFocus(PlatformWindow* window);
// Brings the window to the top of the stacking order.
void RaiseWindowNow(PlatformWindow* window);
void PaintWindow(PlatformWindow& window);
// Paints the whole frame now, leaving the content alone (the focused look changed).
void PaintFrameNow(PlatformWindow& window);
// Frees the scratch canvas of the frame strips (the layer stops).
void ReleasePaintScratch();
FrameBorders BordersFor(uint32_t style);

// The palette of minimised windows.
void PaletteAdd(PlatformWindow* window);
void PaletteRemove(PlatformWindow* window);
bool PaletteHas(const PlatformWindow* window);
void PaletteForget();

}  // namespace tandrel
