// The window layer: one backend window per framework window, its frame drawn by the
// program (title bar, borders, boxes) through the frame look, placement on the
// screen, moving by the title bar, resizing by the corner, the boxes, transient
// windows, hover, status, painting of what is pending, and the palette of minimised
// windows. Written once above the ScreenBackend interface.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/live_set.h"
#include "ui/draw/geometry.h"
#include "ui/view/view_events.h"
#include "ui/window/screen_backend.h"

namespace tandrel {

struct Canvas;
struct Window;
class PlatformWindow;

// Window status.
enum : uint32_t {
  PlatformStatusHidden = 1,
  PlatformStatusShown = 3,
  PlatformStatusFocused = 4,
};

// Window style word.
enum : uint32_t {
  WindowCloseBox = 0x1,
  WindowZoomBox = 0x2,
  WindowMenuBox = 0x4,
  WindowResizable = 0x8,
  WindowShowOnCreate = 0x30,
  WindowNoMinimise = 0x40,
  WindowTransient = 0x80,
  WindowStaggered = 0x100,
  WindowFrameKindMask = 0x07C00000,
  WindowThinFrame = 0x02800000,
  WindowPlacementMask = 0xF8000000,
  PlaceUnchanged = 0x00000000,
  PlaceInside = 0x08000000,
  PlaceCentred = 0x10000000,
  PlaceCentredHorizontally = 0x18000000,
  PlaceCentredVertically = 0x20000000,
  PlaceUpperThird = 0x28000000,
  PlaceTopLeft = 0x30000000,
  PlaceTopRight = 0x38000000,
  PlaceBottomLeft = 0x40000000,
  PlaceBottomRight = 0x48000000,
};

// Frame parts.
enum FramePart : int {
  PartNone = 0,
  PartContent = 1,
  PartFrame = 2,
  PartResizeCorner = 3,
  PartGrowBox = 4,
  PartCloseBox = 5,
  PartMenuBox = 6,
  PartZoomBox = 8,
  PartMinimiseBox = 9,
};

struct FrameBorders {
  uint8_t left = 0;
  uint8_t top = 0;
  uint8_t right = 0;
  uint8_t bottom = 0;
  friend bool operator==(const FrameBorders&, const FrameBorders&) = default;
};

// The background painted under the views: an appearance element or a colour.
struct WindowBackground {
  bool isColour = false;
  uint32_t value = 2;  // element 2 unless a colour was set
};

using WindowEventFunction = void (*)(Window& window, PlatformWindow& platform, const ViewEvent& event);

class PlatformWindow {
 public:
  PlatformWindow();
  ~PlatformWindow();
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;

  BackendWindowId backendId = 0;
  WindowEventFunction eventFunction = nullptr;
  Window* context = nullptr;
  uint32_t style = 0;
  int32_t minWidth = 50, minHeight = 50, maxWidth = 4000, maxHeight = 4000;
  WindowBackground background;
  Rect pending;              // content coordinates
  bool hasPending = false;
  Rect update;               // window coordinates, frame included: what the next paint draws
  uint32_t status = PlatformStatusHidden;
  int highlightedPart = PartNone;
  FrameBorders borders;
  std::string title;         // Windows-1252, at most 63 bytes
  Rect savedZoomFrame;       // content rectangle on the screen
  Rect windowRect;           // the whole window on the screen
  bool visible = false;
  bool listedTransient = false;
  bool focused = false;      // the backend says it has the keyboard focus

  Rect ContentRect() const;  // on the screen
  int32_t Width() const { return RectWidth(windowRect); }
  int32_t Height() const { return RectHeight(windowRect); }
};

LiveSet<PlatformWindow>& LivePlatformWindows();

// Starts the layer on a backend (borrowed until StopWindowLayer); the layer is the
// backend's sink. Stopping destroys the platform windows still open; the window
// records that held them can then only be destroyed.
void StartWindowLayer(ScreenBackend& backend);
void StopWindowLayer();
ScreenBackend& CurrentBackend();
// Whether a screen is there: false before StartWindowLayer and after StopWindowLayer.
bool WindowLayerStarted();

// Puts text (Windows-1252, carriage returns between lines) on the screen's clipboard;
// nothing without a screen or for length 0.
void PlatformPutClipboardText(const char* text, size_t length);
// The screen's clipboard text in the same form; none without a screen or text.
std::optional<std::string> PlatformGetClipboardText();

// Windows. Every operation raises ErrInvalidValue for null and ErrInvalidObject for
// a platform window that is gone.
PlatformWindow* PlatformCreateWindow(WindowEventFunction eventFunction, Window* context, const Rect& contentFrame,
                                     uint32_t style, const std::string& title);
void PlatformDestroyWindow(PlatformWindow* window);
// mode 0x10 also brings the window to the top.
void PlatformShow(PlatformWindow* window, uint32_t mode = 0x10);
void PlatformHide(PlatformWindow* window);
void PlatformBringToFront(PlatformWindow* window);
void PlatformSetTitle(PlatformWindow* window, const std::string& title);
// The content rectangle on the screen (a minimised window gives its own); status.
Rect PlatformGetFrame(PlatformWindow* window, uint32_t* status = nullptr);
void PlatformSetFrame(PlatformWindow* window, const Rect& contentFrame);
void PlatformSetSize(PlatformWindow* window, int32_t width, int32_t height);
void PlatformSetSizeLimits(PlatformWindow* window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                           int32_t maxHeight);
void PlatformSetBackgroundColour(PlatformWindow* window, uint32_t colour);
void PlatformSetBackgroundElement(PlatformWindow* window, uint32_t element);
// rect in content coordinates; ignored while the window is hidden.
void PlatformInvalidate(PlatformWindow* window, const Rect& rect);
void PlatformInvalidateAll(PlatformWindow* window);
// Marks a part of the frame (window coordinates) for the next paint.
void PlatformInvalidateFrame(PlatformWindow* window, const Rect& windowRect);

struct PendingPaint {
  bool any = false;
  Rect rect;  // content coordinates
  uint32_t status = PlatformStatusHidden;
  WindowBackground background;
};
PendingPaint PlatformTakePending(PlatformWindow* window);
// Copies the canvas to the content area with its top-left at the point.
void PlatformBlit(PlatformWindow* window, Point at, Canvas& canvas);
uint32_t PlatformStatus(PlatformWindow* window);
// The window's content takes the mouse until the buttons are up; a window whose press
// is taken over this way still gets the release, after the new holder.
void PlatformCapture(PlatformWindow* window);
void PlatformSetDragHighlight(PlatformWindow* window, bool accepting);
// Hides the window and lists it in the palette of minimised windows.
void PlatformMinimise(PlatformWindow* window);

// Paints every window that has something pending; the backend's idle step.
void PaintPendingWindows();

// The frame part under a point in window coordinates.
int FramePartAt(const PlatformWindow& window, Point point);
// A part's rectangle in window coordinates, empty when the window lacks it.
Rect FramePartRect(const PlatformWindow& window, int part);

// Program-wide.
void SetProgramNames(const std::string& programName, const std::string& paletteName);
void SetPointer(uint32_t number);
uint32_t CurrentPointer();
uint32_t DoubleClickTime();
// The window listed for a palette row, in order; for tests and the palette's drawing.
size_t MinimisedCount();
PlatformWindow* MinimisedWindow(size_t row);
PlatformWindow* PaletteWindow();

// Where a window of that content frame and style goes: the whole window rectangle.
// occupied lists the top-left corners of the visible top-level windows.
struct PlacementInput {
  Rect content;
  uint32_t style = 0;
  FrameBorders borders;
  Rect workArea;
  const Point* occupied = nullptr;
  size_t occupiedCount = 0;
};
Rect PlaceWindow(const PlacementInput& input);

}  // namespace tandrel
