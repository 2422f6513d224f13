// The window layer's input side: backend events become window events, with the
// frame's own behaviour (moving, resizing, the boxes), hover tracking, transient
// windows and the status in between.
#include <algorithm>

#include "base/dispatch_guard.h"
#include "net/async_socket.h"
#include "net/random_pool.h"
#include "sound/sound_beep.h"
#include "ui/view/key_codes.h"
#include "ui/view/window.h"
#include "ui/window/layer_state.h"
#include "ui/window/window_tray.h"

namespace tandrel {

namespace {

// Takes e.point as relative to the window's top-left corner and subtracts the borders, so the
// content starts at 0, 0. With borders of 4 left and 24 top, the point 10, 10 becomes 6, -14:
// events on the frame can carry negative positions.
MouseEvent ContentMouse(const PlatformWindow& w, const BackendEvent& e, uint32_t modifiers) {
  MouseEvent m;
  m.time = e.time;
  m.modifiers = modifiers;
  m.x = e.point.x - w.borders.left;
  m.y = e.point.y - w.borders.top;
  m.button = e.button;
  m.wheelDelta = e.wheelDelta;
  return m;
}

ViewEvent MouseViewEvent(uint32_t kind, const MouseEvent& mouse) {
  ViewEvent event;
  event.kind = kind;
  event.mouse = mouse;
  return event;
}

// Point of an event given for one window, in another window's coordinates.
Point PointIn(const PlatformWindow& w, const BackendEvent& e) {
  // Works whichever window e.point belongs to, since only the screen position is used. A pointer
  // at 350, 220 over a window placed at 300, 200 gives 50, 20.
  return {e.screen.x - w.windowRect.left, e.screen.y - w.windowRect.top};
}

void LeaveEveryWindow(const MouseEvent& mouse) {
  LayerState& layer = WindowLayer();
  PlatformWindow* old = layer.hovered;
  if (!old) return;
  // Cleared before the event goes out, so code run by the leave handler no longer finds this
  // window hovered.
  layer.hovered = nullptr;
  SetPointer(1);
  DispatchWindowEvent(old, MouseViewEvent(EventMouseLeave, mouse));
}

// Returns whether the hovered window stayed the same.
bool UpdateHover(PlatformWindow* w, const MouseEvent& mouse) {
  LayerState& layer = WindowLayer();
  if (layer.hovered == w) return true;
  PlatformWindow* old = layer.hovered;
  // The new window is recorded before either event is sent, so a nested call for the same window
  // returns at once instead of sending the events again.
  layer.hovered = w;
  SetPointer(1);
  if (old) DispatchWindowEvent(old, MouseViewEvent(EventMouseLeave, mouse));
  // The leave handler of the old window may have destroyed w, so it is looked up by address before
  // it is used.
  if (LivePlatformWindows().Contains(w)) DispatchWindowEvent(w, MouseViewEvent(EventMouseEnter, mouse));
  // Callers send a move only on true, so the move that changes the hovered window arrives as an
  // enter and not as both.
  return false;
}

// Repaints just the part that loses the highlight and the part that gains it. A part of 0 counts
// as none, and an unchanged part causes no repaint.
void SetHighlight(PlatformWindow& w, int part) {
  if (w.highlightedPart == part) return;
  int old = w.highlightedPart;
  w.highlightedPart = part;
  if (old) PlatformInvalidateFrame(&w, FramePartRect(w, old));
  if (part) PlatformInvalidateFrame(&w, FramePartRect(w, part));
}

void DismissTransients() {
  // Works on a copy, because a handler that closes its window may change the layer's list during
  // the loop.
  std::vector<PlatformWindow*> list = WindowLayer().transients;
  ViewEvent event;
  event.kind = EventTransientsDismissed;
  for (PlatformWindow* t : list) DispatchWindowEvent(t, event);
}

void MouseDown(PlatformWindow& w, const BackendEvent& e) {
  LayerState& layer = WindowLayer();
  uint32_t modifiers = e.modifiers;
  if (!RectContains({0, 0, w.Width(), w.Height()}, e.point)) {
    // A press outside every window of the program, routed here while pop-up
    // windows are up: it only closes them.
    DismissTransients();
    return;
  }
  if (!(w.style & WindowTransient) && !layer.transients.empty()) {
    DismissTransients();
    modifiers |= ModDismissedTransients;
    if (!LivePlatformWindows().Contains(&w)) return;
  }
  if (e.button == 2) modifiers |= ModRightButton;
  bool doubleClick = e.clicks >= 2;
  if (doubleClick) modifiers |= ModDoubleClick;
  // There may be no window manager to give the focus to the window pressed.
  if (!(w.style & WindowTransient)) {
    // The window pressed comes to the top and takes the keyboard focus, as users
    // expect, with or without a window manager to do it.
    RaiseWindowNow(&w);
    if (!w.focused) GiveFocus(&w);
    if (!LivePlatformWindows().Contains(&w)) return;
  }

  int part = FramePartAt(w, e.point);
  switch (part) {
    case PartContent: {
      MouseEvent mouse = ContentMouse(w, e, modifiers);
      UpdateHover(&w, mouse);
      if (!LivePlatformWindows().Contains(&w)) return;
      layer.capture = &w;
      RecomputeStatus(&w);
      DispatchWindowEvent(&w, MouseViewEvent(EventMouseDown, mouse));
      return;
    }
    case PartFrame:
      if (doubleClick && !(w.style & WindowNoMinimise)) {
        DispatchWindowEvent(&w, MouseViewEvent(EventMinimiseBox, ContentMouse(w, e, modifiers)));
      } else if (e.button == 1) {
        layer.tracking = Tracking::Drag;
        layer.tracked = &w;
        layer.grabOffset = {e.screen.x - w.windowRect.left, e.screen.y - w.windowRect.top};
      }
      return;
    case PartResizeCorner:
      if (e.button != 1) return;
      layer.tracking = Tracking::Resize;
      layer.tracked = &w;
      layer.grabOffset = {w.windowRect.right - e.screen.x, w.windowRect.bottom - e.screen.y};
      return;
    case PartCloseBox:
    case PartZoomBox:
    case PartMinimiseBox:
      if (part == PartMinimiseBox && e.button == 2) {
        // With no tray on the desktop the window stays where it is, so nothing is
        // hidden with no way back.
        PlatformMinimiseToTray(true);
        return;
      }
      SetHighlight(w, part);
      layer.tracking = Tracking::Box;
      layer.tracked = &w;
      layer.trackedPart = part;
      layer.trackedButton = e.button;
      return;
    case PartMenuBox:
      if (!(modifiers & ModDismissedTransients))
        DispatchWindowEvent(&w, MouseViewEvent(EventWindowMenu, ContentMouse(w, e, modifiers)));
      return;
    default:
      return;
  }
}

// Clearing the lowest bit rounds down on both sides of zero: 7 gives 6 and -3 gives -4. Dividing
// and multiplying by 2 would take -3 to -2.
int32_t FloorEven(int32_t v) { return v & ~1; }

void MouseMove(PlatformWindow* target, const BackendEvent& e) {
  LayerState& layer = WindowLayer();
  PlatformWindow* tracked = layer.tracked;
  switch (layer.tracking) {
    case Tracking::Drag: {
      // For a window grabbed 30 from its left edge, a pointer at 151 gives 121, rounded to 120. At
      // 150 the result is 120 again, and if the top is unchanged too, the move ends without a
      // backend call or an event.
      int32_t left = FloorEven(e.screen.x - layer.grabOffset.x);
      int32_t top = FloorEven(e.screen.y - layer.grabOffset.y);
      if (left == tracked->windowRect.left && top == tracked->windowRect.top) return;
      tracked->windowRect = RectOffset(tracked->windowRect, left - tracked->windowRect.left, top - tracked->windowRect.top);
      Backend().SetWindowRect(tracked->backendId, tracked->windowRect);
      ViewEvent moved;
      moved.kind = EventMovedOrResized;
      DispatchWindowEvent(tracked, moved);
      return;
    }
    case Tracking::Resize: {
      const FrameBorders& b = tracked->borders;
      // Rounds the outer size, then takes off the borders. With the left edge at 100, a grab
      // offset of 5, the pointer at 520 and borders of 4 on each side, 425 becomes 424 and the
      // content is 416 wide.
      int32_t width = FloorEven(e.screen.x + layer.grabOffset.x - tracked->windowRect.left) - b.left - b.right;
      int32_t height = FloorEven(e.screen.y + layer.grabOffset.y - tracked->windowRect.top) - b.top - b.bottom;
      // The limits are applied after the rounding, so they win over even sizes: an odd minimum
      // width is kept as it is.
      width = std::clamp(width, tracked->minWidth, tracked->maxWidth);
      height = std::clamp(height, tracked->minHeight, tracked->maxHeight);
      Rect next{tracked->windowRect.left, tracked->windowRect.top, tracked->windowRect.left + width + b.left + b.right,
                tracked->windowRect.top + height + b.top + b.bottom};
      if (next == tracked->windowRect) return;
      tracked->windowRect = next;
      Backend().SetWindowRect(tracked->backendId, next);
      // The right and bottom strips now lie elsewhere and the top one may have a new length, so
      // the whole window area is marked, not only the part gained.
      PlatformInvalidateFrame(tracked, {0, 0, tracked->Width(), tracked->Height()});
      ViewEvent resized;
      resized.kind = EventMovedOrResized;
      DispatchWindowEvent(tracked, resized);
      return;
    }
    case Tracking::Box: {
      // The pointer may be over another window by now, so the test uses the tracked window's own
      // coordinates.
      bool over = FramePartAt(*tracked, PointIn(*tracked, e)) == layer.trackedPart;
      SetHighlight(*tracked, over ? layer.trackedPart : PartNone);
      return;
    }
    case Tracking::None: break;
  }
  if (PlatformWindow* capture = layer.capture) {
    // A press in the content keeps the moves for its window wherever they go.
    BackendEvent at = e;
    at.point = PointIn(*capture, e);
    MouseEvent mouse = ContentMouse(*capture, at, e.modifiers);
    // The capturing window is treated as hovered even with the pointer outside it, so no other
    // window gets an enter before the release.
    if (UpdateHover(capture, mouse) && LivePlatformWindows().Contains(capture))
      DispatchWindowEvent(capture, MouseViewEvent(EventMouseMove, mouse));
    return;
  }
  if (!target) return;
  MouseEvent mouse = ContentMouse(*target, e, e.modifiers);
  // The frame does not count as hovered content: moving from the content onto it sends a leave,
  // and coming back sends an enter.
  if (FramePartAt(*target, e.point) != PartContent) {
    LeaveEveryWindow(mouse);
    return;
  }
  if (UpdateHover(target, mouse) && LivePlatformWindows().Contains(target))
    DispatchWindowEvent(target, MouseViewEvent(EventMouseMove, mouse));
}

void Zoom(PlatformWindow& w, const BackendEvent& e) {
  // Button 2 or the Control key goes back to the saved frame; any other release on the box saves
  // the current frame and asks for a zoom.
  bool restore = e.button == 2 || (e.modifiers & ModControl);
  if (restore) {
    if (RectIsEmpty(w.savedZoomFrame)) return;
    PlatformSetFrame(&w, w.savedZoomFrame);
    ViewEvent moved;
    moved.kind = EventMovedOrResized;
    DispatchWindowEvent(&w, moved);
    return;
  }
  // Saved before the dispatch, because the handler may change the frame at once and the old one
  // would be lost.
  w.savedZoomFrame = w.ContentRect();
  DispatchWindowEvent(&w, MouseViewEvent(EventZoomBox, ContentMouse(w, e, e.modifiers)));
}

void MouseUp(const BackendEvent& e) {
  LayerState& layer = WindowLayer();
  if (layer.tracking != Tracking::None) {
    Tracking tracking = layer.tracking;
    PlatformWindow* tracked = layer.tracked;
    int part = layer.trackedPart;
    layer.tracking = Tracking::None;
    layer.tracked = nullptr;
    layer.trackedPart = PartNone;
    if (tracking != Tracking::Box || tracked->highlightedPart != part) return;
    SetHighlight(*tracked, PartNone);
    BackendEvent at = e;
    at.point = PointIn(*tracked, e);
    MouseEvent mouse = ContentMouse(*tracked, at, e.modifiers);
    if (part == PartCloseBox) DispatchWindowEvent(tracked, MouseViewEvent(EventCloseBox, mouse));
    if (part == PartZoomBox) Zoom(*tracked, at);
    if (part == PartMinimiseBox) DispatchWindowEvent(tracked, MouseViewEvent(EventMinimiseBox, mouse));
    return;
  }
  // Only content that took the press gets its release, wherever it happens; content
  // that handed its press on to a menu hears it after the menu, so that no view there
  // keeps holding a press that has ended.
  PlatformWindow* capture = layer.capture;
  PlatformWindow* lender = layer.captureLender;
  layer.capture = nullptr;
  layer.captureLender = nullptr;
  for (PlatformWindow* w : {capture, lender}) {
    if (!w || !LivePlatformWindows().Contains(w) || (w == lender && lender == capture)) continue;
    BackendEvent at = e;
    at.point = PointIn(*w, e);
    DispatchWindowEvent(w, MouseViewEvent(EventMouseUp, ContentMouse(*w, at, e.modifiers)));
  }
}

void Key(PlatformWindow& w, const BackendEvent& e) {
  KeyEvent key;
  key.time = e.time;
  key.modifiers = e.modifiers;
  if (e.repeat) key.modifiers |= ModAutoRepeat;
  key.character = e.character;
  key.keyCode = e.keyCode;
  ViewEvent event;
  event.key = key;
  if (e.kind == BackendEventKind::KeyUp) {
    event.kind = EventKeyUp;
    DispatchWindowEvent(&w, event);
    return;
  }
  // Counts on the key codes of the letters following each other from KeyA, so that adding 13 gives
  // N. The key press is used up here and reaches neither shortcuts nor views.
  if ((e.modifiers & ModControl) && (e.modifiers & ModAlt) && e.keyCode == KeyA + ('n' - 'a')) {
    // The user's way to get stalled sockets going again.
    RunGuarded([] {
      SoundBeep();
      SocketNudgeAll();
    });
    return;
  }
  // Application shortcuts come before the window's own and before the views. The test is made
  // ahead of the repeat check below, so a held shortcut key delivers its command again with each
  // repeat.
  if (uint32_t command = MatchShortcut(AppShortcuts(), key)) {
    ViewNotice notice;
    notice.command = command;
    RunGuarded([&] { DeliverAppNotice(notice); });
    return;
  }
  event.kind = e.repeat ? EventKeyRepeat : EventKeyDown;
  DispatchWindowEvent(&w, event);
}

// A drag from another program over a window's content; the answer is whether a view
// took it.
bool Drag(PlatformWindow* w, const BackendEvent& e) {
  if (!w) return false;
  LayerState& layer = WindowLayer();
  ViewEvent event;
  event.drag.mouse = ContentMouse(*w, e, e.modifiers);
  event.drag.data = e.drag;
  switch (e.kind) {
    case BackendEventKind::DragEnter: event.kind = EventDragEnter; break;
    case BackendEventKind::DragOver: event.kind = EventDragOver; break;
    case BackendEventKind::DragLeave: event.kind = EventDragLeave; break;
    default: event.kind = EventDrop; break;
  }
  if (event.kind == EventDrop && !e.drag) return false;
  DispatchWindowEvent(w, event);
  // The answer comes back in the event itself, where DefaultWindowEvent writes it. A leave has
  // nothing to accept, so it reports false whatever was written.
  bool accepted = event.accepted && event.kind != EventDragLeave;
  if (event.kind == EventDragLeave || event.kind == EventDrop) {
    // Takes off a highlight that the window's event function left on. The window is looked up
    // first because a drop handler may have destroyed it.
    if (LivePlatformWindows().Contains(w) && layer.dragAccepting == w) PlatformSetDragHighlight(w, false);
  }
  return accepted;
}

// The user's input is a source of entropy for the program's random pool.
void StirInput(const BackendEvent& e) {
  switch (e.kind) {
    case BackendEventKind::KeyDown:
    case BackendEventKind::KeyUp:
      // The shifted fields may overlap, which does not matter: the word is only mixed into the
      // pool and never taken apart again.
      StirRandom((uint32_t{e.keyCode} << 16) | (e.modifiers << 24) | e.character, e.character);
      return;
    case BackendEventKind::MouseWheel: {
      uint32_t delta = static_cast<uint32_t>(int32_t{e.wheelDelta});
      StirRandom(delta, delta);
      [[fallthrough]];
    }
    case BackendEventKind::MouseDown:
    case BackendEventKind::MouseUp:
    case BackendEventKind::MouseMove: {
      // The mask keeps a negative x out of the upper half: -1 becomes 0xFFFF there, where the full
      // value would set every bit and wipe out y.
      uint32_t position = (static_cast<uint32_t>(e.point.y) << 16) | (static_cast<uint32_t>(e.point.x) & 0xFFFF);
      StirRandom(position, position);
      return;
    }
    default: return;
  }
}

class LayerSink final : public ScreenSink {
 public:
  // Only drag events have an answer; all others return false. Releases and moves are handled even
  // when no window is found, because a tracked or capturing window may still need them.
  bool Deliver(const BackendEvent& e) override {
    PlatformWindow* w = FindByBackendId(e.window);
    StirInput(e);
    switch (e.kind) {
      case BackendEventKind::DragEnter:
      case BackendEventKind::DragOver:
      case BackendEventKind::DragLeave:
      case BackendEventKind::Drop: return Drag(w, e);
      case BackendEventKind::MouseDown:
        if (w) MouseDown(*w, e);
        break;
      case BackendEventKind::MouseUp: MouseUp(e); break;
      case BackendEventKind::MouseMove: MouseMove(w, e); break;
      case BackendEventKind::MouseWheel:
        if (w && FramePartAt(*w, e.point) == PartContent)
          DispatchWindowEvent(w, MouseViewEvent(EventMouseWheel, ContentMouse(*w, e, e.modifiers)));
        break;
      case BackendEventKind::PointerLeft:
        // During a capture the window keeps its hover although the pointer has left, matching the
        // way MouseMove treats it.
        if (w && WindowLayer().hovered == w && !WindowLayer().capture) LeaveEveryWindow(ContentMouse(*w, e, e.modifiers));
        break;
      case BackendEventKind::KeyDown:
      case BackendEventKind::KeyUp:
        if (w) Key(*w, e);
        break;
      case BackendEventKind::FocusIn:
      case BackendEventKind::FocusOut:
        if (w) {
          w->focused = e.kind == BackendEventKind::FocusIn;
          RecomputeStatus(w);
        }
        break;
      case BackendEventKind::CloseRequest:
        if (w) {
          ViewEvent close;
          close.kind = EventCloseBox;
          // A close request takes the same way as a click on the close box, but with default mouse
          // data and so without a real position.
          DispatchWindowEvent(w, close);
        }
        break;
      case BackendEventKind::Exposed:
        // Only marks the area; the painting itself waits for Idle, so several exposures can be
        // painted together.
        if (w) PlatformInvalidateFrame(w, e.rect);
        break;
    }
    return false;
  }
  void Idle() override { PaintPendingWindows(); }
};

LayerSink& Sink() {
  static LayerSink sink;
  return sink;
}

}  // namespace

void StartWindowLayer(ScreenBackend& backend) {
  LayerState& layer = WindowLayer();
  layer.backend = &backend;
  backend.SetSink(&Sink());
  SetSocketBusyPointerHook([](bool busy) { SetPointer(busy ? 5 : 1); });
}

void StopWindowLayer() {
  LayerState& layer = WindowLayer();
  std::vector<PlatformWindow*> list = layer.windows;
  ForgetTray();
  PaletteForget();
  for (PlatformWindow* w : list) PlatformDestroyWindow(w);
  SetSocketBusyPointerHook(nullptr);
  ReleasePaintScratch();
  if (layer.backend) layer.backend->SetSink(nullptr);
  layer = LayerState{};
}

}  // namespace tandrel
