/*
 * Creates, shows, moves, hides and destroys the program's windows, keeping a PlatformWindow record
 * in step with a window of the screen backend. The records are listed in stacking order in the
 * state WindowLayer() returns, and a separate live set tells whether a kept pointer still names a
 * window. What needs repainting gathers in a window's update rectangle until PaintPendingWindows
 * runs; a change of the focused look paints the frame at once. Visibility, focus and drag feedback
 * meet in RecomputeStatus, which sends the window's event function a status event. That function
 * may destroy windows, so the loops that reach it walk a copy of the list and look pointers up
 * again.
 */
#include "ui/window/platform_window.h"

#include <algorithm>

#include "base/dispatch_guard.h"
#include "base/error.h"
#include "base/text_encoding.h"
#include "ui/view/window.h"
#include "ui/window/frame_look.h"
#include "ui/window/layer_state.h"
#include "ui/window/window_tray.h"

namespace tandrel {

namespace {

// Counted in bytes; titles are Windows-1252, one byte a character, so cutting here never splits
// one.
constexpr size_t TitleMax = 63;
constexpr size_t StaggerWindows = 16;
// Only has to exceed the content size, since PlatformInvalidate cuts the rectangle to the content.
constexpr int32_t InvalidateAllExtent = 32767;

PlatformWindow& Checked(PlatformWindow* window) { return LivePlatformWindows().Checked(window); }

// The title the window system shows: without the emblem and its space, which only
// our own title bar draws, and in UTF-8.
std::string SystemTitle(const std::string& title) {
  std::string_view text = title;
  // The bytes 10 20 41 give "A". A title of just the emblem and its space is too short for this
  // test; the loop below then drops the emblem and leaves the space.
  if (text.size() > 2 && static_cast<uint8_t>(text[0]) == 0x10 && text[1] == 0x20) text.remove_prefix(2);
  // The fonts' special glyphs below 0x20 mean nothing to the window system.
  std::string plain;
  // Without the cast, bytes from 0x80 up would compare as negative where char is signed, and
  // accented letters would be lost.
  for (char c : text)
    if (static_cast<uint8_t>(c) >= 0x20) plain += c;
  return Utf8From1252(plain);
}

// Adds a window only if its style is transient, and not twice; removal does not look at the style,
// so it may be called for any window. The list is in order of showing, and its last entry gets the
// routed presses. Once it is empty, id 0 ends the routing.
void ListTransient(PlatformWindow& w, bool on) {
  auto& list = WindowLayer().transients;
  auto it = std::find(list.begin(), list.end(), &w);
  if (on && it == list.end() && (w.style & WindowTransient)) list.push_back(&w);
  if (!on && it != list.end()) list.erase(it);
  w.listedTransient = on && (w.style & WindowTransient);
  // While a transient window is up, presses anywhere are routed to the layer.
  if (ScreenBackend* backend = WindowLayer().backend) backend->RoutePresses(list.empty() ? 0 : list.back()->backendId);
}

// The top-left corners, frame included, of visible ordinary windows. The walk starts at the bottom
// of the stack, so with more than 16 of them the topmost are the ones left out.
std::vector<Point> OccupiedCorners(const PlatformWindow* except) {
  std::vector<Point> corners;
  for (PlatformWindow* w : WindowLayer().windows) {
    // Leaving out the window being placed keeps it from counting its own present position as
    // taken.
    if (w == except || !w->visible || (w->style & WindowTransient)) continue;
    corners.push_back({w->windowRect.left, w->windowRect.top});
    if (corners.size() == StaggerWindows) break;
  }
  return corners;
}

// Reads the window's style and borders, so both must be set before the call. The input only points
// into corners, which therefore has to live until PlaceWindow returns.
Rect Place(PlatformWindow& w, const Rect& content) {
  std::vector<Point> corners = OccupiedCorners(&w);
  PlacementInput input;
  input.content = content;
  input.style = w.style;
  input.borders = w.borders;
  input.workArea = Backend().WorkArea(content);
  input.occupied = corners.data();
  input.occupiedCount = corners.size();
  return PlaceWindow(input);
}

// The keyboard focus goes to the topmost visible window left, if any.
void FocusTopmostExcept(const PlatformWindow* gone) {
  std::vector<PlatformWindow*> list = WindowLayer().windows;
  // Backwards, because the topmost window is the last in the list.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    PlatformWindow* w = *it;
    if (w != gone && LivePlatformWindows().Contains(w) && w->visible && !(w->style & WindowTransient)) {
      GiveFocus(w);
      return;
    }
  }
}

// Gives the keyboard focus away from a window that is being hidden.
void PassFocusOn(PlatformWindow& from) {
  if (!from.focused) return;
  from.focused = false;
  RecomputeStatus(&from);
  FocusTopmostExcept(&from);
}

}  // namespace

// Moves the window to the end of the layer's list even when the backend already has it on top, so
// the two orders agree; the backend is asked to raise it only when needed. A window not in the
// list is ignored.
void RaiseWindowNow(PlatformWindow* window) {
  auto& list = WindowLayer().windows;
  auto it = std::find(list.begin(), list.end(), window);
  if (it == list.end()) return;
  list.erase(it);
  list.push_back(window);
  if (!Backend().IsTopmost(window->backendId)) Backend().RaiseWindow(window->backendId);
}

LayerState& WindowLayer() {
  static LayerState state;
  return state;
}

// Raises when no backend is set, so the returned reference is always usable. Functions that must
// also work without a screen test WindowLayer().backend themselves.
ScreenBackend& Backend() {
  if (!WindowLayer().backend) RaiseError(ErrInvalidObject);
  return *WindowLayer().backend;
}

ScreenBackend& CurrentBackend() { return Backend(); }

bool WindowLayerStarted() { return WindowLayer().backend != nullptr; }

void PlatformPutClipboardText(const char* text, size_t length) {
  if (!WindowLayer().backend || !text || length == 0) return;
  WindowLayer().backend->PutClipboardText(std::string(text, length));
}

std::optional<std::string> PlatformGetClipboardText() {
  if (!WindowLayer().backend) return std::nullopt;
  return WindowLayer().backend->GetClipboardText();
}

LiveSet<PlatformWindow>& LivePlatformWindows() {
  // Never destroyed (see LiveSet).
  static LiveSet<PlatformWindow>& windows = *new LiveSet<PlatformWindow>;
  return windows;
}

// Membership of the live set lasts exactly as long as the object, which lets a kept pointer be
// tested without reading through it.
PlatformWindow::PlatformWindow() { LivePlatformWindows().Insert(this); }
PlatformWindow::~PlatformWindow() { LivePlatformWindows().Erase(this); }

// With borders 6, 22, 6, 6 a window at (100, 100, 412, 428) has its content at (106, 122, 406,
// 422).
Rect PlatformWindow::ContentRect() const {
  return {windowRect.left + borders.left, windowRect.top + borders.top, windowRect.right - borders.right,
          windowRect.bottom - borders.bottom};
}

FrameBorders BordersFor(uint32_t style) { return CurrentFrameLook().Borders(style); }

PlatformWindow* FindByBackendId(BackendWindowId id) {
  for (PlatformWindow* w : WindowLayer().windows)
    if (w->backendId == id) return w;
  return nullptr;
}

void GiveFocus(PlatformWindow* window) {
  // Taken at once, so the press that asked for it already finds the window focused;
  // the backend's own focus events then only confirm it.
  std::vector<PlatformWindow*> list = WindowLayer().windows;
  for (PlatformWindow* other : list) {
    // Contains comes before the read of focused: the status event of an earlier window in this
    // loop may have destroyed this one.
    if (other != window && LivePlatformWindows().Contains(other) && other->focused) {
      other->focused = false;
      RecomputeStatus(other);
    }
  }
  // The events sent above may have destroyed the window that was to get the focus.
  if (!LivePlatformWindows().Contains(window)) return;
  Backend().FocusWindow(window->backendId);
  window->focused = true;
  RecomputeStatus(window);
}

// The result tells the caller whether it may still touch the window. A window without an event
// function or context gets no call but still counts as present.
bool DispatchWindowEvent(PlatformWindow* window, const ViewEvent& event) {
  if (!LivePlatformWindows().Contains(window)) return false;
  if (window->eventFunction && window->context) {
    RunGuarded([&] { window->eventFunction(*window->context, *window, event); });
  }
  return LivePlatformWindows().Contains(window);
}

PlatformWindow* PlatformCreateWindow(WindowEventFunction eventFunction, Window* context, const Rect& contentFrame,
                                     uint32_t style, const std::string& title) {
  ScreenBackend& backend = Backend();
  // Owned here until it enters the layer's list, so an exception during placement or backend
  // creation frees the record.
  auto w = std::make_unique<PlatformWindow>();
  w->eventFunction = eventFunction;
  w->context = context;
  w->style = style;
  // Before Place, which adds these borders to its input.
  w->borders = BordersFor(style);
  w->title = title.substr(0, TitleMax);
  w->windowRect = Place(*w, contentFrame);
  w->backendId = backend.CreateWindow(w->windowRect, style & WindowTransient, SystemTitle(w->title));
  if (!w->backendId) RaiseError(ErrUnknown);
  PlatformWindow* raw = w.release();
  WindowLayer().windows.push_back(raw);
  // The style constant covers two bits, and either one is enough to show the window.
  if (style & WindowShowOnCreate) PlatformShow(raw, 0x10);
  return raw;
}

void PlatformDestroyWindow(PlatformWindow* window) {
  // Unlike the checked operations, this one returns quietly for a window that is not live.
  if (!LivePlatformWindows().Contains(window)) return;
  LayerState& layer = WindowLayer();
  // Noted now, because the record is deleted before the focus is passed on.
  bool hadFocus = window->visible && window->focused;
  PaletteRemove(window);
  ListTransient(*window, false);
  // The layer keeps bare pointers to windows; each one that names this window must be cleared
  // before the delete, or later input would reach freed memory.
  if (layer.capture == window) layer.capture = nullptr;
  if (layer.captureLender == window) layer.captureLender = nullptr;
  if (layer.hovered == window) layer.hovered = nullptr;
  if (layer.tracked == window) {
    layer.tracked = nullptr;
    layer.tracking = Tracking::None;
  }
  if (layer.dragAccepting == window) layer.dragAccepting = nullptr;
  std::erase(layer.windows, window);
  if (layer.backend) layer.backend->DestroyWindow(window->backendId);
  delete window;
  // Only once it is gone, so nothing dispatched on the way reaches it.
  if (hadFocus && layer.backend) FocusTopmostExcept(nullptr);
}

void PlatformShow(PlatformWindow* window, uint32_t mode) {
  PlatformWindow& w = Checked(window);
  // A window shown while the program is in the tray brings the others back with it.
  if (PlatformInTray()) PlatformMinimiseToTray(false);
  PaletteRemove(&w);
  if (!w.visible) {
    w.visible = true;
    Backend().ShowWindow(w.backendId, mode & 0x10);
    if (mode & 0x10) RaiseWindowNow(&w);
    ListTransient(w, true);
    RecomputeStatus(&w);
    // The status event may have destroyed the window. The invalidation also relies on visible
    // having been set above, since hidden windows ignore it.
    if (LivePlatformWindows().Contains(&w)) PlatformInvalidateFrame(&w, {0, 0, w.Width(), w.Height()});
  } else if (mode & 0x10) {
    RaiseWindowNow(&w);
  }
}

void PlatformHide(PlatformWindow* window) {
  PlatformWindow& w = Checked(window);
  if (!w.visible) return;
  // Cleared before the focus is passed on, so a focused window goes straight to the hidden status
  // without a shown status in between. The RecomputeStatus at the end then serves windows that had
  // no focus.
  w.visible = false;
  PassFocusOn(w);
  Backend().HideWindow(w.backendId);
  ListTransient(w, false);
  LayerState& layer = WindowLayer();
  if (layer.capture == &w) layer.capture = nullptr;
  if (layer.captureLender == &w) layer.captureLender = nullptr;
  if (layer.hovered == &w) layer.hovered = nullptr;
  // Nothing pending needs to be kept: PlatformShow queues the whole window again.
  w.update = {};
  RecomputeStatus(&w);
}

void PlatformBringToFront(PlatformWindow* window) {
  PlatformWindow& w = Checked(window);
  if (!w.visible) {
    // A hidden window comes back only if it is minimised in the palette; one hidden by other means
    // stays hidden.
    if (PaletteHas(&w)) PlatformShow(&w, 0x10);
    return;
  }
  RaiseWindowNow(&w);
}

void PlatformSetTitle(PlatformWindow* window, const std::string& title) {
  PlatformWindow& w = Checked(window);
  std::string stored = title.substr(0, TitleMax);
  // Compared after the cut, so titles that differ only past byte 63 cause no update.
  if (stored == w.title) return;
  w.title = stored;
  Backend().SetTitle(w.backendId, SystemTitle(stored));
  PlatformInvalidateFrame(&w, {0, 0, w.Width(), w.borders.top});
}

Rect PlatformGetFrame(PlatformWindow* window, uint32_t* status) {
  PlatformWindow& w = Checked(window);
  if (status) *status = w.status;
  return w.ContentRect();
}

void PlatformSetFrame(PlatformWindow* window, const Rect& contentFrame) {
  PlatformWindow& w = Checked(window);
  Rect placed = Place(w, contentFrame);
  // Worked out before windowRect is replaced, because Width() and Height() read it. A mere move
  // queues no repaint.
  bool resized = RectWidth(placed) != w.Width() || RectHeight(placed) != w.Height();
  w.windowRect = placed;
  Backend().SetWindowRect(w.backendId, placed);
  if (resized) PlatformInvalidateFrame(&w, {0, 0, w.Width(), w.Height()});
}

void PlatformSetSize(PlatformWindow* window, int32_t width, int32_t height) {
  PlatformWindow& w = Checked(window);
  // These bounds are fixed and separate from the window's own size limits, which are not
  // consulted: 10 by 5000 becomes 16 by 4096.
  width = std::clamp(width, 16, 4096);
  height = std::clamp(height, 16, 4096);
  Rect content = w.ContentRect();
  PlatformSetFrame(&w, {content.left, content.top, content.left + width, content.top + height});
}

void PlatformSetSizeLimits(PlatformWindow* window, int32_t minWidth, int32_t minHeight, int32_t maxWidth,
                           int32_t maxHeight) {
  PlatformWindow& w = Checked(window);
  w.minWidth = std::max(minWidth, 50);
  w.minHeight = std::max(minHeight, 40);
  // The maximum is raised to the minimum when they conflict: a minimum of 300 with a maximum of
  // 200 stores 300 for both. The present size is left as it is.
  w.maxWidth = std::max(std::min(maxWidth, 4000), w.minWidth);
  w.maxHeight = std::max(std::min(maxHeight, 4000), w.minHeight);
}

void PlatformSetBackgroundColour(PlatformWindow* window, uint32_t colour) {
  PlatformWindow& w = Checked(window);
  WindowBackground next{true, colour};
  // Both fields are compared, since the same number can be a colour or an element.
  if (w.background.isColour == next.isColour && w.background.value == next.value) return;
  w.background = next;
  PlatformInvalidateAll(&w);
}

void PlatformSetBackgroundElement(PlatformWindow* window, uint32_t element) {
  PlatformWindow& w = Checked(window);
  if (element > 203) RaiseError(ErrInvalidValue);
  WindowBackground next{false, element};
  if (w.background.isColour == next.isColour && w.background.value == next.value) return;
  w.background = next;
  PlatformInvalidateAll(&w);
}

void PlatformInvalidate(PlatformWindow* window, const Rect& rect) {
  PlatformWindow& w = Checked(window);
  if (!w.visible) return;
  Rect content{0, 0, RectWidth(w.ContentRect()), RectHeight(w.ContentRect())};
  Rect part = RectIntersect(rect, content);
  if (RectIsEmpty(part)) return;
  // The update rectangle is in window coordinates, hence the shift: with borders 6 and 22, content
  // (0, 0, 10, 10) is added as (6, 22, 16, 32).
  w.update = RectUnion(w.update, RectOffset(part, w.borders.left, w.borders.top));
}

void PlatformInvalidateAll(PlatformWindow* window) {
  PlatformInvalidate(window, {0, 0, InvalidateAllExtent, InvalidateAllExtent});
}

void PlatformInvalidateFrame(PlatformWindow* window, const Rect& windowRect) {
  PlatformWindow& w = Checked(window);
  if (!w.visible) return;
  Rect part = RectIntersect(windowRect, {0, 0, w.Width(), w.Height()});
  if (!RectIsEmpty(part)) w.update = RectUnion(w.update, part);
}

// Hands over the pending rectangle and clears it, so a second call reports none until more is
// pending; status and background are filled in either way.
PendingPaint PlatformTakePending(PlatformWindow* window) {
  PlatformWindow& w = Checked(window);
  PendingPaint paint;
  paint.any = w.hasPending;
  paint.rect = w.pending;
  paint.status = w.status;
  paint.background = w.background;
  w.hasPending = false;
  w.pending = {};
  return paint;
}

uint32_t PlatformStatus(PlatformWindow* window) { return Checked(window).status; }

void PlatformCapture(PlatformWindow* window) {
  PlatformWindow& w = Checked(window);
  LayerState& layer = WindowLayer();
  // One lender is remembered: if A holds the mouse, then B and then C take it, the lender ends up
  // as B. A repeated call by the holder changes nothing.
  if (layer.capture && layer.capture != &w) layer.captureLender = layer.capture;
  layer.capture = &w;
}

void PlatformSetDragHighlight(PlatformWindow* window, bool accepting) {
  PlatformWindow& w = Checked(window);
  LayerState& layer = WindowLayer();
  PlatformWindow* before = layer.dragAccepting;
  if (accepting)
    layer.dragAccepting = &w;
  else if (layer.dragAccepting == &w)
    layer.dragAccepting = nullptr;
  // The window that lost the highlight must drop its focused look too, unless it also has the
  // keyboard focus.
  if (before && before != layer.dragAccepting) RecomputeStatus(before);
  RecomputeStatus(&w);
}

void RecomputeStatus(PlatformWindow* window) {
  if (!LivePlatformWindows().Contains(window)) return;
  PlatformWindow& w = *window;
  uint32_t before = w.status;
  // Hidden wins over everything else; a window accepting a drag has the focused status even
  // without the keyboard.
  uint32_t now = !w.visible ? PlatformStatusHidden
                 : (w.focused || WindowLayer().dragAccepting == &w) ? PlatformStatusFocused
                                                              : PlatformStatusShown;
  if (now == before) return;
  // Stored before the event goes out, so a nested call from the event function finds no change and
  // stops.
  w.status = now;
  bool lookChanged = (before == PlatformStatusFocused) != (now == PlatformStatusFocused);
  if (lookChanged && now != PlatformStatusHidden) PaintFrameNow(w);
  ViewEvent event;
  event.kind = EventStatusChanged;
  event.status = now;
  DispatchWindowEvent(&w, event);
}

void PaintPendingWindows() {
  // Copied: painting runs view code, which may open or close windows.
  std::vector<PlatformWindow*> list = WindowLayer().windows;
  for (PlatformWindow* w : list) {
    // The liveness test must come first, as the copy may still hold windows closed while an
    // earlier one was painted.
    if (!LivePlatformWindows().Contains(w) || !w->visible || RectIsEmpty(w->update)) continue;
    PaintWindow(*w);
  }
}

int FramePartAt(const PlatformWindow& window, Point point) {
  Rect whole{0, 0, window.Width(), window.Height()};
  if (!RectContains(whole, point)) return PartNone;
  // The first match wins, so the resize corner takes precedence over the content where they
  // overlap. A point in none of these parts belongs to the frame.
  static constexpr int Order[] = {PartResizeCorner, PartContent, PartCloseBox, PartMenuBox, PartZoomBox, PartMinimiseBox};
  for (int part : Order)
    if (RectContains(FramePartRect(window, part), point)) return part;
  return PartFrame;
}

Rect FramePartRect(const PlatformWindow& window, int part) {
  return CurrentFrameLook().PartRect(part, {0, 0, window.Width(), window.Height()}, window.style);
}

void SetProgramNames(const std::string& programName, const std::string& paletteName) {
  LayerState& layer = WindowLayer();
  layer.programName = programName.substr(0, 31);
  // An empty palette name falls back to the program name.
  layer.paletteName = (paletteName.empty() ? programName : paletteName).substr(0, 31);
}

void SetPointer(uint32_t number) {
  LayerState& layer = WindowLayer();
  // The number kept and the shape shown can differ: 14 is kept as 14 but shown as shape 1, while
  // 20 becomes 1 in both.
  layer.pointer = number > 17 ? 1 : number;
  if (layer.backend) layer.backend->SetPointerShape(number >= 1 && number <= 11 ? number : 1);
}

uint32_t CurrentPointer() { return WindowLayer().pointer; }

uint32_t DoubleClickTime() { return WindowLayer().backend ? WindowLayer().backend->DoubleClickTime() : 500; }

}  // namespace tandrel
