/*
 * Simulates a window system in memory: windows are map entries with a pixel vector each, and a
 * separate stacking list decides which shown window a point hits. Injected input and focus changes
 * become events in queue_, and Settle hands them to the sink in order, followed by an idle call,
 * until the queue is empty. Drag events skip the queue because their caller needs the sink's
 * answer at once. Both paths set delivering_, so a Settle reached from inside the sink returns at
 * once and its events wait. stacking_ and windows_ must hold the same ids.
 */
#include "ui/platform/memory/memory_screen.h"

#include <algorithm>

#include "base/error.h"

namespace tandrel {

namespace {

// Bit n stands for button n, so buttons 1 to 3 give 2, 4 and 8; other numbers give 0 and leave the
// held set unchanged.
uint32_t ButtonBit(uint8_t button) { return button >= 1 && button <= 3 ? 1u << button : 0; }

BackendEvent WindowEvent(BackendEventKind kind, BackendWindowId window, uint32_t time) {
  BackendEvent e;
  e.kind = kind;
  e.window = window;
  e.time = time;
  return e;
}

}  // namespace

MemoryScreen::MemoryScreen(Rect screen) : screen_(screen), workArea_(screen) {}

MemoryScreen::~MemoryScreen() = default;

void MemoryScreen::SetSink(ScreenSink* sink) { sink_ = sink; }

BackendWindowId MemoryScreen::CreateWindow(const Rect& screenRect, bool popup, const std::string& utf8Title) {
  BackendWindowId id = nextId_++;
  MemoryWindow& w = windows_[id];
  w.rect = screenRect;
  w.popup = popup;
  w.title = utf8Title;
  // Negative sizes count as 0; cast to size_t unclamped they would ask for a huge buffer.
  w.pixels.assign(size_t(std::max(0, RectWidth(screenRect))) * size_t(std::max(0, RectHeight(screenRect))), 0);
  stacking_.push_back(id);
  return id;
}

void MemoryScreen::DestroyWindow(BackendWindowId window) {
  windows_.erase(window);
  std::erase(stacking_, window);
  // The remembered ids of a destroyed window are zeroed so that later input is not aimed at it;
  // unlike hiding, this posts no FocusOut.
  if (focused_ == window) focused_ = 0;
  if (pressedIn_ == window) pressedIn_ = 0;
  if (under_ == window) under_ = 0;
  if (routedTo_ == window) routedTo_ = 0;
  if (dragIn_ == window) dragIn_ = 0;
}

void MemoryScreen::SetWindowRect(BackendWindowId window, const Rect& screenRect) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  MemoryWindow& w = it->second;
  int32_t oldWidth = RectWidth(w.rect), oldHeight = RectHeight(w.rect);
  int32_t width = std::max(0, RectWidth(screenRect)), height = std::max(0, RectHeight(screenRect));
  if (width != oldWidth || height != oldHeight) {
    // Like a window surface after a resize: what still fits is kept.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), 0);
    // Rows start at different offsets in the two buffers: going from 4x3 to 2x5, row 1 is read at
    // word 4 and written at word 2, and rows 3 and 4 stay 0.
    for (int32_t y = 0; y < std::min(height, oldHeight); ++y)
      std::copy_n(w.pixels.begin() + size_t(y) * oldWidth, std::min(width, oldWidth), pixels.begin() + size_t(y) * width);
    w.pixels = std::move(pixels);
  }
  w.rect = screenRect;
}

void MemoryScreen::ShowWindow(BackendWindowId window, bool) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  it->second.shown = true;
  RaiseWindow(window);
  // Without a window manager a newly shown window takes the keyboard focus.
  SetFocus(window);
}

void MemoryScreen::HideWindow(BackendWindowId window) {
  auto it = windows_.find(window);
  if (it == windows_.end()) return;
  it->second.shown = false;
  // The focus passes to no other window; keys are dropped until a window is shown or focused.
  if (focused_ == window) {
    focused_ = 0;
    Post(WindowEvent(BackendEventKind::FocusOut, window, now_));
  }
  if (under_ == window) under_ = 0;
  if (pressedIn_ == window) pressedIn_ = 0;
}

void MemoryScreen::RaiseWindow(BackendWindowId window) {
  // An unknown id pushed onto the list would make the windows_.at lookups in WindowAt and
  // IsTopmost throw.
  if (!windows_.count(window)) return;
  std::erase(stacking_, window);
  stacking_.push_back(window);
}

bool MemoryScreen::IsTopmost(BackendWindowId window) {
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it)
    if (windows_.at(*it).shown) return *it == window;
  return false;
}

void MemoryScreen::SetTitle(BackendWindowId window, const std::string& utf8Title) {
  auto it = windows_.find(window);
  if (it != windows_.end()) it->second.title = utf8Title;
}

void MemoryScreen::FocusWindow(BackendWindowId window) {
  if (windows_.count(window)) SetFocus(window);
}

void MemoryScreen::SetFocus(BackendWindowId window) {
  // Refocusing the focused window posts nothing; a real change queues FocusOut for the old window
  // before FocusIn for the new one.
  if (focused_ == window) return;
  if (focused_) Post(WindowEvent(BackendEventKind::FocusOut, focused_, now_));
  focused_ = window;
  if (window) Post(WindowEvent(BackendEventKind::FocusIn, window, now_));
}

void MemoryScreen::CopyPixels(BackendWindowId window, Point at, const uint32_t* pixels, int32_t width, int32_t height,
                              size_t rowWords) {
  auto it = windows_.find(window);
  if (it == windows_.end() || !pixels || width <= 0 || height <= 0) return;
  if (rowWords < size_t(width)) RaiseError(ErrInvalidValue);
  MemoryWindow& w = it->second;
  int32_t windowWidth = RectWidth(w.rect), windowHeight = RectHeight(w.rect);
  Rect target = RectIntersect({at.x, at.y, at.x + width, at.y + height}, {0, 0, windowWidth, windowHeight});
  if (RectIsEmpty(target)) return;
  for (int32_t y = target.top; y < target.bottom; ++y) {
    // Skips the source pixels clipped off at the left and top: with at.x = -2 and width 5,
    // target.left is 0 and each row is read from its third word.
    const uint32_t* from = pixels + size_t(y - at.y) * rowWords + (target.left - at.x);
    std::copy_n(from, RectWidth(target), w.pixels.begin() + size_t(y) * windowWidth + target.left);
  }
  copies_.push_back({window, target});
}

Rect MemoryScreen::WorkArea(const Rect&) { return workArea_; }

BackendWindowId MemoryScreen::WindowAt(Point screen) const {
  for (auto it = stacking_.rbegin(); it != stacking_.rend(); ++it) {
    const MemoryWindow& w = windows_.at(*it);
    if (w.shown && RectContains(w.rect, screen)) return *it;
  }
  return 0;
}

BackendEvent MemoryScreen::PointerEvent(BackendEventKind kind, BackendWindowId window, Point screen,
                                        uint32_t modifiers) const {
  BackendEvent e;
  e.kind = kind;
  e.window = window;
  e.time = now_;
  e.modifiers = modifiers;
  e.screen = screen;
  auto it = windows_.find(window);
  if (it != windows_.end()) e.point = {screen.x - it->second.rect.left, screen.y - it->second.rect.top};
  return e;
}

void MemoryScreen::MoveTo(Point screen, uint32_t modifiers) {
  pointer_ = screen;
  // While a button holds the pointer, under_ is left as it was, so any PointerLeft for it comes
  // with the first move after the release.
  if (pressedIn_) {
    Post(PointerEvent(BackendEventKind::MouseMove, pressedIn_, screen, modifiers));
  } else {
    BackendWindowId w = WindowAt(screen);
    if (w != under_ && under_) Post(PointerEvent(BackendEventKind::PointerLeft, under_, screen, modifiers));
    under_ = w;
    if (w) Post(PointerEvent(BackendEventKind::MouseMove, w, screen, modifiers));
  }
  Settle();
}

void MemoryScreen::Press(Point screen, uint8_t button, uint32_t modifiers, uint8_t clicks) {
  pointer_ = screen;
  BackendWindowId target = pressedIn_ ? pressedIn_ : WindowAt(screen);
  // Routing only decides for presses that hit no shown window.
  if (!target) target = routedTo_;
  if (target) {
    // Only the first button down picks the holding window; further buttons join it.
    if (!buttons_) pressedIn_ = target;
    buttons_ |= ButtonBit(button);
    BackendEvent e = PointerEvent(BackendEventKind::MouseDown, target, screen, modifiers);
    e.button = button;
    e.clicks = clicks;
    Post(e);
  }
  Settle();
}

void MemoryScreen::Release(Point screen, uint8_t button, uint32_t modifiers) {
  pointer_ = screen;
  // Picked before the hold is cleared, so the last release still reaches the pressed window with
  // the pointer elsewhere. With buttons 1 and 3 down buttons_ is 10; releasing 1 leaves 8 and the
  // hold stays.
  BackendWindowId target = pressedIn_ ? pressedIn_ : WindowAt(screen);
  buttons_ &= ~ButtonBit(button);
  if (!buttons_) pressedIn_ = 0;
  if (target) {
    BackendEvent e = PointerEvent(BackendEventKind::MouseUp, target, screen, modifiers);
    e.button = button;
    Post(e);
  }
  Settle();
}

void MemoryScreen::Click(Point screen, uint8_t button, uint32_t modifiers) {
  Press(screen, button, modifiers);
  Release(screen, button, modifiers);
}

void MemoryScreen::Wheel(Point screen, int16_t delta, uint32_t modifiers) {
  pointer_ = screen;
  if (BackendWindowId w = WindowAt(screen)) {
    BackendEvent e = PointerEvent(BackendEventKind::MouseWheel, w, screen, modifiers);
    e.wheelDelta = delta;
    Post(e);
  }
  Settle();
}

void MemoryScreen::KeyDown(uint16_t keyCode, uint16_t character, uint32_t modifiers, bool repeat) {
  if (focused_) {
    BackendEvent e = WindowEvent(BackendEventKind::KeyDown, focused_, now_);
    e.modifiers = modifiers;
    e.keyCode = keyCode;
    e.character = character;
    e.repeat = repeat;
    Post(e);
  }
  Settle();
}

void MemoryScreen::KeyUp(uint16_t keyCode, uint16_t character, uint32_t modifiers) {
  if (focused_) {
    BackendEvent e = WindowEvent(BackendEventKind::KeyUp, focused_, now_);
    e.modifiers = modifiers;
    e.keyCode = keyCode;
    e.character = character;
    Post(e);
  }
  Settle();
}

void MemoryScreen::RequestClose(BackendWindowId window) {
  Post(WindowEvent(BackendEventKind::CloseRequest, window, now_));
  Settle();
}

bool MemoryScreen::DeliverNow(BackendEventKind kind, BackendWindowId window, Point screen, DragData* data) {
  if (!sink_) return false;
  BackendEvent e = PointerEvent(kind, window, screen, 0);
  e.drag = data;
  // Whatever the views do meanwhile waits in the queue, as it would in a real one.
  delivering_ = true;
  bool accepted = false;
  try {
    accepted = sink_->Deliver(e);
  } catch (...) {
    // Left set, the flag would make every later Settle return at once and the queue would never
    // drain.
    delivering_ = false;
    throw;
  }
  delivering_ = false;
  Settle();
  return accepted;
}

bool MemoryScreen::DragTo(Point screen, DragData* data) {
  // Earlier input is delivered first, since the drag event itself overtakes the queue.
  Settle();
  pointer_ = screen;
  BackendWindowId w = WindowAt(screen);
  if (dragIn_ && w != dragIn_) DeliverNow(BackendEventKind::DragLeave, dragIn_, screen, data);
  bool entering = w != dragIn_;
  dragIn_ = w;
  if (!w) return false;
  return DeliverNow(entering ? BackendEventKind::DragEnter : BackendEventKind::DragOver, w, screen, data);
}

bool MemoryScreen::DropAt(Point screen, DragData* data) {
  DragTo(screen, data);
  // Read after DragTo: if the sink destroys the window during the enter or over event, dragIn_ is
  // 0 and no drop follows.
  BackendWindowId w = dragIn_;
  dragIn_ = 0;
  return w && DeliverNow(BackendEventKind::Drop, w, screen, data);
}

void MemoryScreen::DragAway(DragData* data) {
  if (dragIn_) DeliverNow(BackendEventKind::DragLeave, dragIn_, pointer_, data);
  dragIn_ = 0;
}

void MemoryScreen::Post(BackendEvent event) { queue_.push_back(event); }

void MemoryScreen::Settle() {
  // A nested call leaves its events to the loop already running, or to the Settle at the end of
  // DeliverNow; without a sink they stay queued.
  if (delivering_ || !sink_) return;
  delivering_ = true;
  // Clears the flag also when the sink throws.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{delivering_};
  do {
    while (!queue_.empty()) {
      BackendEvent e = queue_.front();
      queue_.pop_front();
      sink_->Deliver(e);
    }
    // Idle runs even when nothing was queued, and events it causes start another round.
    sink_->Idle();
  } while (!queue_.empty());
}

const MemoryScreen::MemoryWindow* MemoryScreen::Find(BackendWindowId window) const {
  auto it = windows_.find(window);
  return it == windows_.end() ? nullptr : &it->second;
}

uint32_t MemoryScreen::PixelAt(BackendWindowId window, int32_t x, int32_t y) const {
  const MemoryWindow* w = Find(window);
  if (!w || x < 0 || y < 0 || x >= RectWidth(w->rect) || y >= RectHeight(w->rect)) RaiseError(ErrOutOfRange);
  // Rows follow each other without padding: in a window 4 wide, (1, 2) is word 9.
  return w->pixels[size_t(y) * RectWidth(w->rect) + x];
}

uint64_t MemoryScreen::PixelsCopied() const {
  uint64_t total = 0;
  for (const Copy& c : copies_) total += uint64_t(RectWidth(c.rect)) * uint64_t(RectHeight(c.rect));
  return total;
}

}  // namespace tandrel
