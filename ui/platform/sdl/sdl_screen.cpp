/*
 * Implements the window layer's screen backend on SDL, translating SDL and X events into backend
 * events for the sink. Windows are known to the layer by ids of this class; the entry behind an id
 * holds the SDL window, its screen rectangle and whether it is shown, while stacking_ keeps the
 * order from bottom to top. Input arrives on two paths, SDL's event queue and a separate X
 * connection that holds the pointer grab while presses are routed to one window. Pump takes both,
 * then gives the sink its idle step and flushes the display. Since the sink can create or destroy
 * windows from inside a delivery, entries are looked up afresh for each event.
 */
#include "ui/platform/sdl/sdl_screen.h"

#include <cstring>

#include "base/error.h"
#include "base/main_thread_calls.h"
#include "ui/platform/clipboard.h"
#include "ui/window/drag_data.h"
#include "ui/platform/sdl/sdl_display.h"
#include "ui/platform/sdl/x11_window_icon.h"

namespace tandrel {

namespace {

Rect RectOf(const SDL_Rect& r) { return {r.x, r.y, r.x + r.w, r.y + r.h}; }

// The shared area of two rectangles in 64 bits, 0 when they are apart or only touch at an edge.
int64_t Overlap(const Rect& a, const Rect& b) {
  const int64_t w = int64_t(std::min(a.right, b.right)) - std::max(a.left, b.left);
  const int64_t h = int64_t(std::min(a.bottom, b.bottom)) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// SDL counts middle as 2 and right as 3, the program the other way round. 0 marks a button the
// program has no number for, and Translate drops its events.
uint8_t ButtonFromSdl(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

// Enough passes for a window shown and painted in answer to what the first took.
constexpr int MaxPumpPasses = 4;

// Posted only so that the main loop does not wait before its next round.
void NextRound(uint32_t, uint32_t, uint32_t, uint32_t) {}

// Each pointer number's system cursor; 0 and unknown numbers show the arrow.
SDL_SystemCursor CursorFor(uint32_t number) {
  switch (number) {
    case 2:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case 3:
    case 4:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case 5:
      return SDL_SYSTEM_CURSOR_WAIT;
    case 6:
      return SDL_SYSTEM_CURSOR_NO;
    case 7:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case 8:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case 9:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case 10:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case 11:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    default:
      return SDL_SYSTEM_CURSOR_ARROW;
  }
}

}  // namespace

// The display must be open before the object exists, as windows, cursors and the routing
// connection all rely on it. Null means there is no screen.
std::unique_ptr<SdlScreen> SdlScreen::Open() {
  if (!SdlDisplayOpen()) return nullptr;
  std::unique_ptr<SdlScreen> screen(new SdlScreen);
  for (Uint32 type : {SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE}) SDL_EventState(type, SDL_ENABLE);
  // The routing connection: a grab on SDL's own would be undone by SDL.
  screen->route_ = std::make_unique<X11PointerRoute>();
  return screen;
}

// Has to run while SDL's video is still open, so the owner destroys the screen before it closes
// the display.
SdlScreen::~SdlScreen() {
  for (auto& [id, entry] : windows_) SDL_DestroyWindow(entry.window);
  for (SDL_Cursor* cursor : cursors_)
    if (cursor) SDL_FreeCursor(cursor);
}

SdlScreen::Entry* SdlScreen::Find(BackendWindowId window) {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

// Gives 0 for an SDL window that is not in the map, such as one destroyed while its events were
// still queued; Deliver then drops the event.
BackendWindowId SdlScreen::FromSdl(uint32_t sdlId) const {
  for (const auto& [id, entry] : windows_)
    if (entry.sdlId == sdlId) return id;
  return 0;
}

unsigned long SdlScreen::XWindowOf(BackendWindowId window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? 0 : SdlXWindowOf(it->second.window);
}

BackendWindowId SdlScreen::CreateWindow(const Rect& screenRect, bool popup, const std::string& utf8Title) {
  uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
  // Override-redirect: no window manager moves, frames or focuses pop-up menus.
  if (popup) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
  // A window is at least 1 x 1, and the entry records the size really used: {10, 10, 10, 40} is
  // stored as {10, 10, 11, 40}.
  const int width = std::max(1, RectWidth(screenRect)), height = std::max(1, RectHeight(screenRect));
  SDL_Window* window = SDL_CreateWindow(utf8Title.c_str(), screenRect.left, screenRect.top, width, height, flags);
  if (!window) RaiseError(ErrUnknown);
  // The emblem in every size for task bars and title bars; pop-up menus show none.
  if (!popup) X11SetWindowIcon(SdlX11Display(), SdlXWindowOf(window));
  const BackendWindowId id = nextId_++;
  Entry& entry = windows_[id];
  entry.window = window;
  entry.sdlId = SDL_GetWindowID(window);
  entry.rect = {screenRect.left, screenRect.top, screenRect.left + width, screenRect.top + height};
  entry.popup = popup;
  // A new window goes on top of the order while still hidden. IsTopmost and WindowAt pass over
  // hidden entries, so it counts only once it is shown.
  stacking_.push_back(id);
  return id;
}

void SdlScreen::DestroyWindow(BackendWindowId window) {
  Entry* entry = Find(window);
  if (!entry) return;
  // Routing ends while the X window still exists, so the grab is released before its window goes.
  if (routedTo_ == window) RoutePresses(0);
  // Still needed after the line above: a press may have been captured by a window other than the
  // routed one.
  if (routeCapture_ == window) routeCapture_ = 0;
  SDL_DestroyWindow(entry->window);
  windows_.erase(window);
  std::erase(stacking_, window);
}

void SdlScreen::SetWindowRect(BackendWindowId window, const Rect& screenRect) {
  Entry* entry = Find(window);
  if (!entry) return;
  const int width = std::max(1, RectWidth(screenRect)), height = std::max(1, RectHeight(screenRect));
  // An unchanged size is not set again, so a plain move keeps the window's surface.
  if (width != RectWidth(entry->rect) || height != RectHeight(entry->rect))
    SDL_SetWindowSize(entry->window, width, height);
  SDL_SetWindowPosition(entry->window, screenRect.left, screenRect.top);
  entry->rect = {screenRect.left, screenRect.top, screenRect.left + width, screenRect.top + height};
}

void SdlScreen::MoveToTop(BackendWindowId window) {
  std::erase(stacking_, window);
  stacking_.push_back(window);
}

void SdlScreen::ShowWindow(BackendWindowId window, bool raise) {
  Entry* entry = Find(window);
  if (!entry) return;
  SDL_ShowWindow(entry->window);
  // Mapping may have let a window manager place it elsewhere: ours is exact.
  SDL_SetWindowPosition(entry->window, entry->rect.left, entry->rect.top);
  entry->shown = true;
  if (raise) {
    SDL_RaiseWindow(entry->window);
    MoveToTop(window);
  }
}

void SdlScreen::HideWindow(BackendWindowId window) {
  Entry* entry = Find(window);
  if (!entry) return;
  SDL_HideWindow(entry->window);
  entry->shown = false;
}

void SdlScreen::RaiseWindow(BackendWindowId window) {
  Entry* entry = Find(window);
  if (!entry) return;
  SDL_RaiseWindow(entry->window);
  MoveToTop(window);
}

bool SdlScreen::IsTopmost(BackendWindowId window) {
  // Walks down from the top and lets the first shown window decide; with none shown, no window is
  // topmost.
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it)
    if (windows_.at(*it).shown) return *it == window;
  return false;
}

void SdlScreen::SetTitle(BackendWindowId window, const std::string& utf8Title) {
  if (Entry* entry = Find(window)) SDL_SetWindowTitle(entry->window, utf8Title.c_str());
}

void SdlScreen::FocusWindow(BackendWindowId window) {
  Entry* entry = Find(window);
  // X answers a focus request for an unmapped window with an error, so hidden windows are skipped.
  if (entry && entry->shown) SDL_SetWindowInputFocus(entry->window);
}

void SdlScreen::CopyPixels(BackendWindowId window, Point at, const uint32_t* pixels, int32_t width, int32_t height,
                           size_t rowWords) {
  Entry* entry = Find(window);
  if (!entry || !pixels || width <= 0 || height <= 0) return;
  // Fetched each time: a resize replaces the surface.
  SDL_Surface* surface = SDL_GetWindowSurface(entry->window);
  if (!surface) return;
  // The part of the block that lies on the surface; the copy below stays inside both buffers
  // because of it.
  const Rect target = RectIntersect({at.x, at.y, at.x + width, at.y + height}, {0, 0, surface->w, surface->h});
  if (RectIsEmpty(target)) return;
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
  // This format keeps a pixel as a 32-bit word with red, green and blue in the same places as the
  // program's words, so whole rows can be copied. Other formats are mapped pixel by pixel.
  const bool native = surface->format->format == SDL_PIXELFORMAT_RGB888 && surface->format->BytesPerPixel == 4;
  for (int32_t y = target.top; y < target.bottom; ++y) {
    // Skips the rows and columns that were clipped away: with at.x = -3 the target starts at 0 and
    // reading starts at the fourth word of the row. rowWords is the distance between source rows
    // in words and may exceed width.
    const uint32_t* from = pixels + size_t(y - at.y) * rowWords + (target.left - at.x);
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + size_t(y) * surface->pitch;
    if (native) {
      std::memcpy(row + size_t(target.left) * 4, from, size_t(RectWidth(target)) * 4);
      continue;
    }
    for (int32_t x = 0; x < RectWidth(target); ++x) {
      const uint32_t word = from[x];
      const Uint32 mapped = SDL_MapRGB(surface->format, uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word));
      std::memcpy(row + size_t(target.left + x) * surface->format->BytesPerPixel, &mapped,
                  surface->format->BytesPerPixel);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // Only the rectangle just written is sent to the window, not the whole surface.
  const SDL_Rect put{target.left, target.top, RectWidth(target), RectHeight(target)};
  SDL_UpdateWindowSurfaceRects(entry->window, &put, 1);
}

Point SdlScreen::GlobalPointer() {
  int x = 0, y = 0;
  SDL_GetGlobalMouseState(&x, &y);
  return {x, y};
}

// Chooses the display that shares the largest area with the rectangle. If none shares any, it
// takes the one nearest to the rectangle's centre, and returns the part of it that panels leave
// free.
Rect SdlScreen::WorkArea(const Rect& near) {
  const int count = SDL_GetNumVideoDisplays();
  int best = -1;
  int64_t bestOverlap = 0;
  int64_t bestDistance = INT64_MAX;
  const int64_t cx = (int64_t(near.left) + near.right) / 2, cy = (int64_t(near.top) + near.bottom) / 2;
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) != 0) continue;
    const Rect area = RectOf(bounds);
    const int64_t overlap = Overlap(area, near);
    // The distance from the centre to the display along one axis, 0 while it lies within. A centre
    // at x = 2000 beside a display spanning 0 to 1920 gives 80, squared 6400 when dy is 0.
    const int64_t dx = std::max<int64_t>({area.left - cx, 0, cx - area.right});
    const int64_t dy = std::max<int64_t>({area.top - cy, 0, cy - area.bottom});
    const int64_t distance = dx * dx + dy * dy;
    // Distance counts only until some display overlaps; from then on only a larger overlap
    // replaces the choice. Equal candidates leave the earlier display in place.
    if (overlap > bestOverlap || (bestOverlap == 0 && overlap == 0 && distance < bestDistance)) {
      best = i;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  SDL_Rect usable;
  if (best >= 0 && SDL_GetDisplayUsableBounds(best, &usable) == 0) return RectOf(usable);
  // Used when no display can be queried: 1280 x 770.
  return {0, 0, 1280, 800 - 30};
}

void SdlScreen::RoutePresses(BackendWindowId window) {
  // An id that is not open is treated like 0 and ends the routing.
  routedTo_ = Find(window) ? window : 0;
  // A capture from the previous routing must not steer the releases and moves of the new one.
  routeCapture_ = 0;
  if (!routedTo_) {
    route_->Ungrab();
    grabbed_ = false;
    return;
  }
  // SDL's own grab of a held button may still be on: the pump tries again.
  grabbed_ = false;
  TryGrab();
}

void SdlScreen::TryGrab() {
  // Returns at once when nothing is routed or the grab already holds, so PumpOnce can call it on
  // each pass. A failed grab leaves grabbed_ false and is thus tried again on the next pass.
  if (!routedTo_ || grabbed_) return;
  grabbed_ = route_->Grab(XWindowOf(routedTo_));
}

void SdlScreen::SetPointerShape(uint32_t number) {
  const SDL_SystemCursor shape = CursorFor(number);
  // A reference to the slot, so the cursor is created on first use and kept for later calls until
  // the destructor frees it. If creation fails, the current cursor stays and the next call tries
  // again.
  SDL_Cursor*& cursor = cursors_[shape];
  if (!cursor) cursor = SDL_CreateSystemCursor(shape);
  if (cursor) SDL_SetCursor(cursor);
}

int SdlScreen::Fd() const { return SdlDisplayFd(); }

int SdlScreen::RouteFd() const { return route_->Fd(); }

// Answers from our own order and rectangles without asking the X server, so it knows nothing of
// other programs' windows. PumpRoute uses it to find the target of a routed event.
BackendWindowId SdlScreen::WindowAt(Point screen) const {
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const Entry& entry = windows_.at(*it);
    if (entry.shown && RectContains(entry.rect, screen)) return *it;
  }
  // Windows shown but never raised lie below the raised ones, popups above all.
  return 0;
}

void SdlScreen::Deliver(const BackendEvent& event) {
  // Drops events with no sink, with window 0, or for a window that is no longer in the map.
  if (sink_ && event.window && windows_.count(event.window)) sink_->Deliver(event);
}

void SdlScreen::Pump() {
  // Taking events makes calls that read more of them: a window shown waits for its
  // mapping and a paint for the server, both reading whatever came meanwhile into
  // Xlib's queue, and SDL queues events of its own for what we asked of it. The
  // descriptor shows none of those, so a wait after this pump would leave them (a
  // focus change, a key) untouched until something else arrived.
  for (int pass = 0; pass < MaxPumpPasses; ++pass) {
    PumpOnce();
    // Both queues are checked because they hold different stages: Xlib's has events SDL has not
    // read yet, SDL's has those already converted.
    if (!SdlDisplayHasQueued() && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return;
  }
  // Still coming: the loop takes another round instead of waiting.
  PostMainThreadCall(NextRound, 0, 0, 0, 0);
}

// One round in a fixed order. SDL's events come first, since a button release among them can end
// SDL's own grab and let TryGrab succeed. Routed input follows, then the idle step, so painting
// sees the result of all input taken. The flush sends the requests made on the way before the loop
// waits.
void SdlScreen::PumpOnce() {
  SDL_PumpEvents();
  // The events are collected before any is delivered, so handlers that cause new ones do not
  // disturb this list, and a key press can be seen together with the text event behind it.
  std::vector<SDL_Event> events;
  SDL_Event batch[128];
  for (;;) {
    const int got = SDL_PeepEvents(batch, 128, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (got <= 0) break;
    events.insert(events.end(), batch, batch + got);
    // A batch that is not full has emptied the queue. 300 events come as 128, 128 and 44, and the
    // last ends the loop.
    if (got < 128) break;
  }
  Translate(events);
  TryGrab();
  PumpRoute();
  if (sink_) sink_->Idle();
  SdlDisplayFlush();
}

// Converts the events in order, but holds back neighbouring key and text events so that
// KeyTranslator gets them as one run. For key down, text, mouse move, the move at index 2 first
// flushes events 0 and 1, sets keyRun to 3 and is then handled itself, so keys still reach the
// sink before the move.
void SdlScreen::Translate(const std::vector<SDL_Event>& events) {
  size_t keyRun = 0;  // start of the run of key and text events not yet translated
  auto flushKeys = [&](size_t end) {
    if (end > keyRun) {
      std::vector<TranslatedKey> keys;
      keys_.Translate(events.data() + keyRun, end - keyRun, keys);
      for (const TranslatedKey& key : keys) {
        BackendEvent event;
        event.kind = key.kind == KeyKindUp ? BackendEventKind::KeyUp : BackendEventKind::KeyDown;
        // Looked up just before each delivery, because the handler of an earlier key may have
        // destroyed the window.
        event.window = FromSdl(key.windowId);
        event.time = key.time;
        event.modifiers = key.modifiers;
        event.keyCode = key.keyCode;
        event.character = key.character;
        event.repeat = key.kind == KeyKindRepeat;
        Deliver(event);
      }
    }
  };
  for (size_t i = 0; i < events.size(); ++i) {
    const SDL_Event& e = events[i];
    if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT) continue;
    flushKeys(i);
    keyRun = i + 1;
    BackendEvent event;
    event.time = e.common.timestamp;
    event.modifiers = KeyModifiersFromSdl(SDL_GetModState());
    // SDL gives the position relative to the window, and the screen position follows from the
    // entry's rectangle: x = 20 in a window whose left edge is at 100 gives 120. This is why the
    // rectangle must follow moves made by a window manager.
    auto place = [&](uint32_t sdlId, int x, int y) {
      event.window = FromSdl(sdlId);
      event.point = {x, y};
      if (Entry* entry = Find(event.window)) event.screen = {entry->rect.left + x, entry->rect.top + y};
    };
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events that SDL makes up from touches are ignored, as are buttons without a number
        // in the program.
        if (e.button.which == SDL_TOUCH_MOUSEID || !ButtonFromSdl(e.button.button)) break;
        event.kind = e.type == SDL_MOUSEBUTTONDOWN ? BackendEventKind::MouseDown : BackendEventKind::MouseUp;
        place(e.button.windowID, e.button.x, e.button.y);
        event.button = ButtonFromSdl(e.button.button);
        // Every second click of a run is a double click, as the system's is.
        event.clicks = e.button.clicks >= 2 && e.button.clicks % 2 == 0 ? 2 : 1;
        Deliver(event);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        event.kind = BackendEventKind::MouseMove;
        place(e.motion.windowID, e.motion.x, e.motion.y);
        Deliver(event);
        break;
      case SDL_MOUSEWHEEL: {
        // A purely horizontal turn has y = 0 and gives no event.
        if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) break;
        event.kind = BackendEventKind::MouseWheel;
        place(e.wheel.windowID, e.wheel.mouseX, e.wheel.mouseY);
        // SDL marks natural scrolling as flipped and reports it with the sign reversed; negating y
        // gives the usual direction again.
        const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
        // One notch is 120, and the clamp keeps large sums within 16 bits: 300 notches would be
        // 36000 and become 32767.
        event.wheelDelta = static_cast<int16_t>(std::clamp(notches * 120, -32768, 32767));
        Deliver(event);
        break;
      }
      case SDL_DROPBEGIN:
        // A drop arrives as a begin, its files or texts, and a completion. Clearing here keeps the
        // remains of an unfinished drop out of the next one.
        dropText_.reset();
        dropPaths_.clear();
        break;
      case SDL_DROPFILE:
      case SDL_DROPTEXT:
        // The text is ours to free.
        if (e.drop.file) {
          // Paths add up over the events of a drop, while only its first text is kept.
          if (e.type == SDL_DROPFILE)
            dropPaths_.emplace_back(e.drop.file);
          else if (!dropText_)
            dropText_ = e.drop.file;
          SDL_free(e.drop.file);
        }
        break;
      case SDL_DROPCOMPLETE:
        DeliverDrop(e.drop.windowID);
        break;
      case SDL_WINDOWEVENT: {
        event.window = FromSdl(e.window.windowID);
        Entry* entry = Find(event.window);
        // Window events for a window that is already gone are skipped; the cases below rely on the
        // entry.
        if (!entry) break;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_LEAVE:
            event.kind = BackendEventKind::PointerLeft;
            Deliver(event);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            event.kind = BackendEventKind::FocusIn;
            Deliver(event);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            event.kind = BackendEventKind::FocusOut;
            Deliver(event);
            break;
          case SDL_WINDOWEVENT_CLOSE:
            event.kind = BackendEventKind::CloseRequest;
            Deliver(event);
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            event.kind = BackendEventKind::Exposed;
            // The event from SDL names no area, so the whole window is reported as exposed, in
            // window coordinates.
            event.rect = {0, 0, RectWidth(entry->rect), RectHeight(entry->rect)};
            Deliver(event);
            break;
          case SDL_WINDOWEVENT_MOVED:
            // A window manager moved it after all: keep the real place.
            entry->rect = RectOffset(entry->rect, e.window.data1 - entry->rect.left, e.window.data2 - entry->rect.top);
            break;
          default:
            break;
        }
        break;
      }
      default:
        break;
    }
  }
  // Delivers the run that reaches the end of the list; without it, keys followed by no other event
  // would be lost.
  flushKeys(events.size());
}

// SDL tells a drop only once it has happened, without the place: it comes as a drag
// that enters at the pointer and is dropped there at once.
void SdlScreen::DeliverDrop(uint32_t sdlId) {
  const BackendWindowId window = FromSdl(sdlId);
  Entry* entry = Find(window);
  // A drop that cannot be delivered is still cleared, so that its contents do not turn up in a
  // later one.
  if (!entry || !sink_ || (!dropText_ && dropPaths_.empty())) {
    dropText_.reset();
    dropPaths_.clear();
    return;
  }
  DragData data(std::move(dropText_), std::move(dropPaths_));
  // An optional that was moved from still counts as holding a value, which would make the next
  // drop's text look like a second one. The reset makes it empty.
  dropText_.reset();
  dropPaths_.clear();
  BackendEvent event;
  event.window = window;
  event.time = SDL_GetTicks();
  event.modifiers = KeyModifiersFromSdl(SDL_GetModState());
  event.screen = GlobalPointer();
  event.point = {event.screen.x - entry->rect.left, event.screen.y - entry->rect.top};
  // The data lives on this stack frame, so the pointer is good only during the two deliveries
  // below.
  event.drag = &data;
  event.kind = BackendEventKind::DragEnter;
  const bool taken = sink_->Deliver(event);
  // The handler of the enter event may have destroyed the window; the drag then ends without a
  // second event.
  if (!windows_.count(window)) return;
  // The answer to the enter event decides: a window that took the drag gets the drop, one that
  // refused gets a leave, so each enter is followed by its end.
  event.kind = taken ? BackendEventKind::Drop : BackendEventKind::DragLeave;
  sink_->Deliver(event);
}

// Turns the pointer events of the routing connection into backend events. A press goes to our
// window under the pointer, or to the routed window if there is none. That window then captures
// the moves and the release that follow, even when the pointer leaves it.
void SdlScreen::PumpRoute() {
  std::vector<RoutedPointer> pointer;
  route_->Take(pointer);
  for (const RoutedPointer& x : pointer) {
    // Checked for each event, as a handler may end the routing halfway through the list; the rest
    // is then dropped.
    if (!routedTo_) continue;
    const Point screen{x.rootX, x.rootY};
    BackendWindowId target = WindowAt(screen);
    if (x.kind == RoutedPointer::Press) {
      // Presses on our windows go to them; presses anywhere else to the routed one.
      if (!target) target = routedTo_;
      // Wheel turns arrive as presses of buttons 4 and 5 and must not capture, since their
      // releases are skipped below and would never clear it.
      if (x.button <= 3) routeCapture_ = target;
    } else if ((x.buttonHeld || x.kind == RoutedPointer::Release) && routeCapture_) {
      target = routeCapture_;
    }
    const Entry* entry = Find(target);
    // Reached with target 0 for a move outside our windows while nothing is captured; such events
    // are dropped.
    if (!entry) continue;
    BackendEvent event;
    event.window = target;
    event.time = SDL_GetTicks();
    event.modifiers = x.modifiers;
    event.screen = screen;
    // Relative to the target window, and negative or beyond its size when a captured pointer has
    // left it.
    event.point = {screen.x - entry->rect.left, screen.y - entry->rect.top};
    if (x.kind == RoutedPointer::Motion) {
      event.kind = BackendEventKind::MouseMove;
    } else if (x.button == 4 || x.button == 5) {
      // X reports a wheel notch as a press and a release; only the press counts, or each notch
      // would scroll twice. Button 4 is up, 5 is down.
      if (x.kind == RoutedPointer::Release) continue;
      event.kind = BackendEventKind::MouseWheel;
      event.wheelDelta = x.button == 4 ? 120 : -120;
    } else {
      // Indexed by the X button: 1 is left, 2 middle and 3 right, while the program has right as 2
      // and middle as 3.
      static constexpr uint8_t buttons[] = {0, 1, 3, 2};
      if (x.button < 1 || x.button > 3) continue;
      event.kind = x.kind == RoutedPointer::Press ? BackendEventKind::MouseDown : BackendEventKind::MouseUp;
      event.button = buttons[x.button];
      if (x.kind == RoutedPointer::Press) {
        // The routing connection has no click counts of SDL's: a second press of the
        // same button soon and near enough is a double click.
        const bool twice = event.button == lastRoutedButton_ && event.time - lastRoutedTime_ <= DoubleClickTime() &&
                           std::abs(screen.x - lastRoutedPoint_.x) <= 4 && std::abs(screen.y - lastRoutedPoint_.y) <= 4;
        event.clicks = twice ? 2 : 1;
        // After a double click the button is forgotten, so a third quick press counts as a single
        // click again: the counts run 1, 2, 1, 2.
        lastRoutedButton_ = twice ? 0 : event.button;
        lastRoutedTime_ = event.time;
        lastRoutedPoint_ = screen;
      } else {
        // Cleared before the delivery below, but the release still reaches the captured window
        // because event.window is already set.
        routeCapture_ = 0;
      }
    }
    Deliver(event);
  }
}

// Program text (Windows-1252, returns for line ends) onto the system clipboard.
void SdlScreen::PutClipboardText(const std::string& text) { ClipboardPutText(text.data(), text.size()); }

std::optional<std::string> SdlScreen::GetClipboardText() {
  size_t length = 0;
  // The block is released when this function returns, so the text is copied into the string, with
  // the length taken from the call.
  MemBlock text = ClipboardGetText(&length);
  if (!text) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(text.get()), length);
}

}  // namespace tandrel
